#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "settings/delivery_type.h"
#include "transfer/working_dirs.h"

namespace ferrybox {

class Clock;
class DeliveryChannel;
class ProgressSink;
class SettingsStore;

// Everything one send cycle works with, taken when it starts; later edits of the settings do
// not reach a cycle that runs.
struct SendCycleInputs {
    WorkingDirs dirs;
    std::string exportDir;  // EditLocalDir
    // A number that is no DeliveryType (data.ini edited by hand) selects no channel.
    DeliveryType deliveryType = DeliveryType::Email;
    // A null channel is one that this program cannot use yet: its queue waits, and the channel
    // counts as not delivered.
    DeliveryChannel* emailChannel = nullptr;
    DeliveryChannel* ftpChannel = nullptr;
    // Where Now and IS are recorded when a queue holds files; null records nothing.
    SettingsStore* settingsStore = nullptr;
    Clock& clock;
    // How long a new file must keep its size and time before it is taken.
    std::chrono::milliseconds settleInterval{2000};
    ProgressSink* progress = nullptr;
    // Runs once the new files are chosen and before the first of them is opened: a test puts a
    // swap of a file there.
    std::function<void()> beforeOpeningNewFiles = {};
};

}  // namespace ferrybox
