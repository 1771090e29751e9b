#include "input/SeriesReader.h"
namespace karvo { void readdata(ComputationState&, const Controls&, std::string_view, Notifier&) {} }
