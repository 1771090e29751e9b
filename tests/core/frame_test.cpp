/*
 * Checks how a command is run and how floating-point faults are caught. runCommandFrame gets a
 * state, a host and the steps to run; RecordingHost writes down what the frame asks of it, so the
 * tests can compare the order of the calls. The fault tests raise the processor's flags with real
 * arithmetic and follow them through tryFp and FpScope. Those flags belong to the thread and
 * outlast a test, hence the clearFp calls around the direct checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"

using namespace karvo;

namespace {

// All calls but now() go into one list, which keeps their order across the different methods. The
// clock counts in days and moves only when a test moves it.
struct RecordingHost : CommandHost {
    std::vector<std::string> events;
    double clock = 1000.0;
    double now() override { return clock; }
    void beep() override { events.push_back("beep"); }
    void setBusyCursor(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
    void showStopMessage(const std::string& text) override { events.push_back("stop:" + text); }
    void setElapsedText(const std::string& text) override { events.push_back("time:" + text); }
};

// Being volatile, it must be read at run time, so the compiler cannot work out 1 / zero beforehand
// and the flag is really raised.
volatile double zero = 0;

}  // namespace

TEST(command_frame, elapsed_text_always_uses_a_comma_and_two_decimals) {
    EXPECT_EQ(elapsedText(0.25), " 0,25 s");
    EXPECT_EQ(elapsedText(12.07), " 12,07 s");
    EXPECT_EQ(elapsedText(0), " 0,00 s");
}

TEST(command_frame, error_stops_with_its_message) {
    ComputationState state;
    RecordingHost host;
    // Set to a point so that the comma found at the end can only have come from the frame.
    decimalSeparator = '.';
    bool done = runCommandFrame(state, host, [&] {
        // Half a second as a fraction of a day, which the frame must report as " 0,50 s".
        host.clock += 0.5 / 86400;
        error(state, "Number of observations must be at least 2");
    });
    EXPECT_FALSE(done);
    std::vector<std::string> expected = {
        "busy", "beep", "idle", "time: 0,50 s",
        "stop:Number of observations must be at least 2. Process stopped."};
    EXPECT_EQ(host.events, expected);
    EXPECT_EQ(decimalSeparator, ',');
}

TEST(command_frame, faults_show_the_default_message) {
    ComputationState state;
    auto stopText = [&](std::function<void()> steps) {
        RecordingHost host;
        runCommandFrame(state, host, steps);
        // A stopped command puts its message last, after the elapsed time; a command that succeeds
        // ends with the time.
        return host.events.back();
    };
    const std::string expected = "stop:Unspecified error ocured. Process stopped.";
    EXPECT_EQ(stopText([] {
                  volatile double x = 1 / zero;
                  (void)x;
              }),
              expected);
    EXPECT_EQ(stopText([] {
                  volatile double x = std::sqrt(-1 - zero);
                  (void)x;
              }),
              expected);
    EXPECT_EQ(stopText([] {
                  // The product would be 1e309, beyond the largest double of about 1.8e308, so it
                  // overflows.
                  volatile double x = 1e308 * (10 + zero);
                  (void)x;
              }),
              expected);
    EXPECT_EQ(stopText([] { throw std::out_of_range("index"); }), expected);
    EXPECT_EQ(stopText([] { require(false); }), expected);
    EXPECT_EQ(stopText([] { invariant(false); }), expected);
    EXPECT_EQ(stopText([] { throw std::bad_alloc(); }), expected);
}

TEST(command_frame, underflow_is_not_a_fault) {
    ComputationState state;
    RecordingHost host;
    EXPECT_TRUE(runCommandFrame(state, host, [] {
        // The product, 1e-408, is below the smallest double and becomes zero, which raises
        // underflow but must not stop the command.
        volatile double x = 1e-308 * (1e-100 + zero);
        (void)x;
    }));
    EXPECT_EQ(host.events.back(), "time: 0,00 s");
}

TEST(fp_guard, try_fp_recovers_locally_and_keeps_outer_flags) {
    clearFp();
    auto bad = tryFp([] { return std::log(zero); });
    EXPECT_FALSE(bad);
    EXPECT_FALSE(fpFaultRaised());  // the failed unit does not leak
    volatile double outer = 1 / zero;
    (void)outer;
    auto good = tryFp([] { return 2.0 + zero; });
    EXPECT_EQ(good, 2.0);
    EXPECT_TRUE(fpFaultRaised());  // the outer fault survives
    clearFp();
}

TEST(command_frame, a_broken_invariant_is_told_apart_from_a_check_the_data_fails) {
    EXPECT_THROW(invariant(false), InvariantBroken);
    EXPECT_THROW(require(false), ComputationFault);
    EXPECT_NO_THROW(invariant(true));
    // Neither is a kind of the other.
    try {
        // The order of the handlers matters: were InvariantBroken derived from ComputationFault,
        // the first one would catch it.
        invariant(false);
    } catch (const ComputationFault&) {
        ADD_FAILURE() << "a broken invariant passed for a data fault";
    } catch (const InvariantBroken&) {}
}

TEST(fp_guard, try_fp_without_a_value_tells_whether_the_unit_ran_clean) {
    clearFp();
    double kept = 0;
    // The assignment happens although the unit fails, so kept is infinite until the next unit
    // overwrites it with 2.
    EXPECT_FALSE(tryFp([&] { kept = 1 / zero; }));
    EXPECT_TRUE(tryFp([&] { kept = 2 + zero; }));
    EXPECT_FALSE(tryFp([] {
        checkFp();
        throw FloatingPointFault();
    }));
    EXPECT_EQ(kept, 2.0);
    EXPECT_FALSE(fpFaultRaised());
}

// Follows two flags through three scopes. The first drops the invalid flag raised inside it, the
// second keeps it through keepFlags, and the third starts with clear flags and gives both back at
// its end.
TEST(fp_guard, a_scope_undone_keeps_the_flags_it_found_and_one_kept_keeps_its_own) {
    clearFp();
    volatile double outer = 1 / zero;  // division by zero, before either scope
    (void)outer;
    {
        FpScope undo(FpScope::Start::asFound);
        EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));  // found, not cleared
        volatile double x = std::sqrt(-1 - zero);
        (void)x;
    }
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    EXPECT_FALSE(std::fetestexcept(FE_INVALID));
    {
        FpScope kept(FpScope::Start::asFound);
        volatile double x = std::sqrt(-1 - zero);
        (void)x;
        kept.keepFlags();
    }
    EXPECT_TRUE(std::fetestexcept(FE_INVALID));
    {
        FpScope clean;
        EXPECT_FALSE(fpFaultRaised());
    }
    // fetestexcept returns whichever of the flags are set, so only equality with the pair proves
    // that both are.
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID) == (FE_DIVBYZERO | FE_INVALID));
    clearFp();
}
