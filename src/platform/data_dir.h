#pragma once
// Where the game keeps what it writes between runs: the saved settings, analytics logs.
#include <optional>
#include <string>

namespace fl {

// The data folder, created if missing, as an absolute-or-given path without a trailing slash.
//  - `option` given (the --data-dir flag): that folder, for play and sim alike.
//  - play: $XDG_DATA_HOME/frostaloo (a relative XDG_DATA_HOME is ignored, as the XDG rules
//    ask), else ~/.local/share/frostaloo.
//  - sim: a fresh /tmp/frostaloo-sim-XXXXXX for this run alone, so a sim never reads or
//    changes the player's store. The sim removes it when the run ends (unless --keep-data).
// When no folder can be had, one error naming it is logged and "" is returned; the caller then
// keeps settings in memory (OpenSqliteSettings("") does exactly that).
std::string ResolveDataDir(const std::optional<std::string>& option, bool sim);

// The settings database inside a data folder ("" for "").
std::string SettingsPathIn(const std::string& dataDir);

}  // namespace fl
