/*
 * Drives karvo-batch through runWith, which takes the arguments and the text for standard input
 * and gives back an exit status, standard output and standard error. The tests rest on three
 * statuses: 0 for success, 1 for a run that fails on its data or files, and 2 for a command line
 * that is refused. Tests that need files write them to a scratch folder, run the program, read the
 * results back and remove the folder. Reports of separate runs are compared whole, after passing
 * both through withoutDate.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "BatchRun.h"

using namespace karvo::batch;
using namespace karvo::batch::test;

TEST(batch, help_and_usage_errors) {
    auto help = runWith({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--report FILE"), std::string::npos);
    EXPECT_NE(help.out.find("--set SECTION.KEY=VALUE"), std::string::npos);
    // Each list breaks another rule: no data file at all, an unknown option, two data files
    // without a report folder, a --set value not in the form SECTION.KEY=VALUE, an option without
    // its value, and two plot sizes. The size 12 lacks its second number, while 10x10 has the
    // right form and is still refused.
    for (auto args : std::vector<std::vector<std::string>>{{},
                                                           {"--bogus", "x"},
                                                           {"a", "b"},
                                                           {"--set", "broken", "-"},
                                                           {"--report"},
                                                           {"--plot-size", "12", "-"},
                                                           {"--plot-size", "10x10", "-"}}) {
        auto r = runWith(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("usage: karvo-batch"), std::string::npos);
    }
}

TEST(batch, an_unreadable_data_file_is_named) {
    auto r = runWith({"/nonexistent/series.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"/nonexistent/series.txt\""), std::string::npos);
}

TEST(batch, a_stop_prints_its_message_and_exits_1) {
    auto r = runWith({"-"}, "5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Number of observations must be at least 2. Process stopped.\n");
    // The order message box comes first, then the stop message.
    auto order = runWith({"-"}, "4\t1\n4\t2\n");
    // Equal times already break the rule, not just falling ones: both rows carry time 4, and the
    // box shows that pair as "4  4".
    EXPECT_EQ(order.err, "4  4\nTimes must form an increasing sequence. Process stopped.\n");
}

TEST(batch, report_to_standard_output_and_to_files) {
    auto r = runWith({"--set", "method_specification.optim_alpha=1", "-"}, series);
    ASSERT_EQ(r.status, 0) << r.err;
    // With position 0, rfind can match only at the start, so this demands that the title is the
    // very first text, with nothing printed before it.
    EXPECT_EQ(r.out.rfind("FORECASTING AND SMOOTHING RESULTS\n", 0), 0u);
    EXPECT_NE(r.out.find("Alpha smoothing constant\t"), std::string::npos);
    EXPECT_NE(r.out.find(" (optimized)"), std::string::npos);

    auto dir = scratch();
    std::string rtf = (dir / "report.rtf").string(), text = (dir / "report.txt").string();
    ASSERT_EQ(runWith({"--report", rtf, "-"}, series).status, 0);
    ASSERT_EQ(runWith({"--report", text, "-"}, series).status, 0);
    std::ifstream rtfIn(rtf), textIn(text);
    // The buffers have the exact lengths of the expected starts, 6 and 11 characters. A shorter
    // file would leave zero characters in them and fail the comparison.
    std::string rtfStart(6, '\0'), textStart(11, '\0');
    rtfIn.read(rtfStart.data(), 6);
    textIn.read(textStart.data(), 11);
    EXPECT_EQ(rtfStart, "{\\rtf1");
    EXPECT_EQ(textStart, "FORECASTING");
    fs::remove_all(dir);
}

TEST(batch, a_mark_and_any_line_ends_read_like_plain_lines) {
    const std::string plain = runWith({"-"}, series).out;
    ASSERT_NE(plain.find("FORECASTING"), std::string::npos);
    auto dir = scratch();
    // Besides plain LF, the lines end in CR alone or in CR LF. The UTF-8 byte order mark EF BB BF
    // is put before the LF and the CR LF form.
    std::string crOnly = series, crLf;
    for (char& c : crOnly)
        if (c == '\n') c = '\r';
    for (char c : series) crLf += c == '\n' ? "\r\n" : std::string(1, c);
    for (const std::string& bytes : {"\xEF\xBB\xBF" + series, crOnly, "\xEF\xBB\xBF" + crLf}) {
        const fs::path file = dir / "series.txt";
        writeText(file, bytes);
        const Outcome fromFile = runWith({file.string()});
        EXPECT_EQ(fromFile.status, 0) << fromFile.err;
        EXPECT_EQ(withoutDate(fromFile.out), withoutDate(plain));
        EXPECT_EQ(withoutDate(runWith({"-"}, bytes).out), withoutDate(plain));
    }
    fs::remove_all(dir);
}

TEST(batch, settings_file_then_overrides_in_order) {
    auto dir = scratch();
    std::string ini = (dir / "settings.ini").string();
    std::ofstream(ini)
        << "[method_specification]\nalpha_value=0.5\n[settings]\ndata_decimal_separator=1\n";
    // alpha_value is given twice, 0.5 in the file and 0.7 by --set, and the report must show 0.7.
    // The file's other setting must still hold, as it makes 1,5 and 2,5 readable as numbers with a
    // decimal comma.
    auto r = runWith({"--settings", ini, "--set", "method_specification.alpha_value=0.7", "-"},
                     "1,5\n2,5\n3\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Alpha smoothing constant\t0.7\t (fixed)"), std::string::npos);
    EXPECT_EQ(runWith({"--settings", (dir / "missing.ini").string(), "-"}, "1\n2\n").status, 1);
    fs::remove_all(dir);
}

TEST(batch, default_settings_are_the_desktop_programs_per_user_file_once_it_exists) {
    auto dir = scratch();
    fs::create_directories(dir / "config" / "KARVO");
    std::ofstream(dir / "config" / "KARVO" / "settings.ini")
        << "[method_specification]\nalpha_value=0.4\n";
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // A call to setenv may invalidate the pointer from getenv, so the value is copied first.
    // Afterwards the pointer only tells a variable that was set from one that was not.
    const std::string restore = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    auto r = runWith({"-"}, "1\n2\n3\n");
    // The environment belongs to the whole process and ASSERT_EQ leaves the test on failure, so
    // the variable is put back right after the run, before the first check.
    if (saved)
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Alpha smoothing constant\t0.4\t (fixed)"), std::string::npos);
    fs::remove_all(dir);
}

#if KARVO_WITH_IMAGES
TEST(batch, plot_files_by_their_name) {
    auto dir = scratch();
    auto magic = [](const fs::path& path, std::size_t size) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(size, '\0');
        in.read(bytes.data(), size);
        return bytes;
    };
    std::string png = (dir / "p.png").string(), jpg = (dir / "p.jpg").string(),
                bmp = (dir / "p.JPG").string();
    ASSERT_EQ(runWith({"--plot", png, "--plot-size", "300x200", "-"}, series).status, 0);
    ASSERT_EQ(runWith({"--plot", jpg, "--jpeg-quality", "80", "-"}, series).status, 0);
    ASSERT_EQ(runWith({"--plot", bmp, "-"}, series).status, 0);
    EXPECT_EQ(magic(png, 4), "\x89PNG");
    EXPECT_EQ(magic(jpg, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(magic(bmp, 2), "BM");  // only the exact lower-case ".jpg" is JPEG
    // A quality the writer cannot use is a usage error, found before the computation.
    for (const char* quality : {"0", "101", "-1", "high"}) {
        // 0 and 101 lie just outside the range, -1 also looks like an option, and high is no
        // number; all four must get the same message.
        auto bad = runWith({"--plot", (dir / "q.jpg").string(), "--jpeg-quality", quality, "-"}, series);
        EXPECT_EQ(bad.status, 2) << quality;
        EXPECT_NE(bad.err.find("--jpeg-quality wants a whole number from 1 to 100"), std::string::npos)
            << bad.err;
        EXPECT_EQ(bad.out, "");
    }
    EXPECT_FALSE(fs::exists(dir / "q.jpg"));
    fs::remove_all(dir);
}
#endif

TEST(batch, several_files_each_get_the_report_they_get_alone) {
    auto dir = scratch() / "many";
    fs::create_directories(dir);
    const std::string other = "3\n5\n4\n6\n8\n7\n9\n11\n10\n12\n";
    writeText(dir / "first.txt", series);
    writeText(dir / "second.dat", other);
    writeText(dir / "broken.txt", "1\nx\n3\n");
    const std::vector<std::string> settings = {"--set", "method_specification.optim_alpha=1",
                                               "--set", "method_specification.method=4",
                                               "--set", "method_specification.optim_gamma=1"};
    auto args = settings;
    for (const char* name : {"first.txt", "broken.txt", "missing.txt", "second.dat"})
        args.push_back((dir / name).string());
    args.insert(args.begin(), {"--report-dir", (dir / "out").string(), "--jobs", "3"});
    auto many = runWith(args);
    // Two of the four files fail, which makes the status of the whole run 1, yet the good files
    // still get their reports, as checked below.
    EXPECT_EQ(many.status, 1);
    // Every failing file is named (as it fails, so in no fixed order); the others are not.
    const auto broken =
        many.err.find((dir / "broken.txt").string() + ": \"x\" is not a valid observation value");
    const auto missing = many.err.find((dir / "missing.txt").string() + ": cannot read data file");
    EXPECT_NE(broken, std::string::npos) << many.err;
    EXPECT_NE(missing, std::string::npos) << many.err;
    EXPECT_EQ(many.err.find("first.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out" / "broken.txt"));
    EXPECT_FALSE(fs::exists(dir / "out" / "missing.txt"));

    for (const char* name : {"first", "second"}) {
        const fs::path data = dir / (std::string(name) == "first" ? "first.txt" : "second.dat");
        auto alone = settings;
        alone.insert(alone.end(),
                     {"--report", (dir / (std::string(name) + "_alone.txt")).string(), data.string()});
        ASSERT_EQ(runWith(alone).status, 0);
        const std::string expected = fileText(dir / (std::string(name) + "_alone.txt"));
        // A report in the folder takes the stem of its data file and the ending .txt, so
        // second.dat gives out/second.txt.
        const std::string actual = fileText(dir / "out" / (std::string(name) + ".txt"));
        EXPECT_EQ(withoutDate(actual), withoutDate(expected)) << name;
        EXPECT_NE(expected.find(" runs)"), std::string::npos);
    }
    fs::remove_all(dir);
}

TEST(batch, several_files_one_at_a_time_or_all_at_once_and_as_rich_text) {
    auto dir = scratch() / "jobs";
    fs::create_directories(dir);
    std::vector<std::string> files;
    for (int k = 0; k < 6; ++k) {
        std::string text;
        // The factor k + 3 runs from 3 to 8 and gives six different series. For k = 0 and i = 5
        // the value is 10 + 15 % 7 + 5 / 5 = 12. For k = 4 the remainder is 0 throughout, which
        // leaves steps from 10 up to 16.
        for (int i = 1; i <= 30; ++i) text += std::to_string(10 + (i * (k + 3)) % 7 + i / 5) + "\n";
        files.push_back((dir / ("s" + std::to_string(k) + ".txt")).string());
        writeText(files.back(), text);
    }
    auto run = [&](std::vector<std::string> options) {
        options.insert(options.end(), {"--set", "method_specification.optim_alpha=1"});
        options.insert(options.end(), files.begin(), files.end());
        return runWith(options);
    };
    ASSERT_EQ(run({"--report-dir", (dir / "one").string(), "--jobs", "1"}).status, 0);
    ASSERT_EQ(run({"--report-dir", (dir / "all").string()}).status, 0);
    ASSERT_EQ(run({"--report-dir", (dir / "rtf").string(), "--rtf"}).status, 0);
    for (int k = 0; k < 6; ++k) {
        const std::string name = "s" + std::to_string(k);
        EXPECT_EQ(withoutDate(fileText(dir / "all" / (name + ".txt"))),
                  withoutDate(fileText(dir / "one" / (name + ".txt"))));
        EXPECT_EQ(fileText(dir / "rtf" / (name + ".rtf")).rfind("{\\rtf1", 0), 0u);
    }
    fs::remove_all(dir);
}

TEST(batch, several_files_usage_errors) {
    auto dir = scratch();
    const std::string a = (dir / "a.txt").string(), sub = (dir / "sub").string();
    fs::create_directories(sub);
    writeText(a, series);
    writeText(sub + "/a.dat", series);
    const std::string out = (dir / "out").string();
    // Besides the several files, --rtf and --jobs also need a report folder. With a folder given,
    // a single report, a single plot and standard input as data are refused, and so are zero jobs
    // and two inputs that share a stem.
    for (auto args : std::vector<std::vector<std::string>>{
             {a, a},  // several files need a report folder
             {"--rtf", a},
             {"--jobs", "2", a},
             {"--report-dir", out, "--report", "r.txt", a},
             {"--report-dir", out, "--plot", "p.png", a},
             {"--report-dir", out, "-"},
             {"--report-dir", out, "--jobs", "0", a},
             {"--report-dir", out, a, sub + "/a.dat"}}) {  // both would write out/a.txt
        auto r = runWith(args);
        EXPECT_EQ(r.status, 2) << args.back() << r.err;
        EXPECT_NE(r.err.find("karvo-batch: "), std::string::npos);
    }
    // a.txt holds a valid series, so a report here would mean that a run wrote something before
    // its arguments were fully checked.
    EXPECT_FALSE(fs::exists(out + "/a.txt"));
    fs::remove_all(dir);
}

TEST(batch, timing_goes_to_standard_error) {
    auto r = runWith({"--timing", "-"}, series);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("run_seconds ", 0), 0u) << r.err;
}
