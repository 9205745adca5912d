// SPDX-License-Identifier: GPL-3.0-or-later
// What the window keeps in its settings file that the command-line tool uses too: the folders of
// the BSDL library, the BSDL file chosen for a chip, per probe and chain position, and the start-up
// sequence per probe. The window
// writes the file (app/settings); the names and line formats of those values live here, so that
// both read them alike.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct FoundProbe;

// The settings file in the configuration folder, and the element whose attributes hold the values.
inline constexpr const char *settingsFileName = "boundaryscantool.xml";
inline const std::vector<std::string> settingsElementPath{"CONFIG", "TApplication", "fMain"};
// The library's folders, one per line (a line break is the one separator no sane folder name
// holds); the older value joined them with the platform's list separator.
inline constexpr const char *bsdlFolderLinesSetting = "BSDLFOLDERLINES";
inline constexpr const char *bsdlFoldersSetting = "BSDLFOLDERS";
// The chosen BSDL files: one line per probe and chain position (fileChoiceLines).
inline constexpr const char *bsdlFileChoicesSetting = "BSDLFILECHOICES";

// The start-up sequences: one line per probe, "<id>=<file>" (id and file percent-encoded).
inline constexpr const char *startupSequencesSetting = "STARTUPSEQUENCES";

// The settings file of the configuration folder (GetConfigDir("vantrel")).
std::filesystem::path defaultSettingsFile();

// The folders of the two settings: the lines when the newer one is there (even empty), else the
// older list; empty entries dropped.
std::vector<std::filesystem::path> bsdlFoldersOf(const std::optional<std::string> &lines, const std::string &older);

// What names the probe in the settings: "serial:<serial>/<channel>", or "layout:<name>/<channel>"
// for a probe without a serial number (channel A, B, ...). Vantrel adapters have none, so all of
// them share "layout:vantrel/A".
std::string storedProbeId(const FoundProbe &probe);

// The files chosen for the probe's chips, by chain position, from the setting's lines
// ("<id>/<position>=<file>", id and file percent-encoded). Lines of other probes and lines that
// are not such are passed over.
std::map<int, std::filesystem::path> fileChoicesOf(const std::string &lines, const std::string &probeId);
// The lines with the probe's choice for the position replaced by file (removed when file is empty).
std::string withFileChoice(const std::string &lines, const std::string &probeId, int position,
                           const std::filesystem::path &file);

// The start-up sequence (an SVF or XSVF file) played after each read of the probe's chain, from
// the setting's lines; empty when none is set for it.
std::filesystem::path startupSequenceOf(const std::string &lines, const std::string &probeId);
// The lines with the probe's sequence replaced by file (removed when file is empty).
std::string withStartupSequence(const std::string &lines, const std::string &probeId,
                                const std::filesystem::path &file);

// The values the command-line tool takes from the settings file.
struct StoredSettings {
    std::vector<std::filesystem::path> bsdlFolders;
    std::string fileChoices;       // the lines of bsdlFileChoicesSetting
    std::string startupSequences;  // the lines of startupSequencesSetting
};
// The settings file read (a missing file: nothing stored). Throws EFileOpenError or ESourceError
// when it cannot be read, as the window then sets the file aside too.
StoredSettings readStoredSettings(const std::filesystem::path &file);

}  // namespace vantrel
