#include "app/one_shot.h"

#include "app/cycle_runner.h"

namespace ferrybox {

int RunOneShot(const StartupState& state, Clock& clock, std::FILE* errors) {
    CycleRunner runner(state.programDir, clock);
    auto result = runner.run(state.settings, state.dirs);
    if (!result) {
        std::fprintf(errors, "ferrybox: %s\n", result.error().message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace ferrybox
