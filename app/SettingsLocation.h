#pragma once
// The settings file of the window: the rule of core/SettingsLocation over
// Qt's per-user configuration directory.

#include <QString>

#include "core/SettingsLocation.h"

namespace karvo {

/// `programDir` ends with a separator.
SettingsLocation locateSettings(const QString& programDir);

}  // namespace karvo
