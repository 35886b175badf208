// placeholder replaced by the console
#include "app/mode.hpp"
namespace skyrace::app {
void AddConsoleMode(CLI::App&, Modes&) {}
}  // namespace skyrace::app
