/*
 * Installs the five member services as the shared volume, microphone, brightness, backlight and
 * permissions instances when made, and sets each shared slot back to null when destroyed.
 */
#include "app/SystemServices.h"

namespace sorrelwick {

SystemServices::SystemServices() {
    SystemVolume::setShared(&volume_);
    Microphone::setShared(&microphone_);
    DisplayBrightness::setShared(&brightness_);
    KeyboardBacklight::setShared(&backlight_);
    Permissions::setShared(&permissions_);
}

SystemServices::~SystemServices() {
    SystemVolume::setShared(nullptr);
    Microphone::setShared(nullptr);
    DisplayBrightness::setShared(nullptr);
    KeyboardBacklight::setShared(nullptr);
    Permissions::setShared(nullptr);
}

} // namespace sorrelwick
