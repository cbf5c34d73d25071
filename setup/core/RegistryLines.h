#pragma once

#include <string>

#include "setup/core/ProfileFile.h"

// Registry section lines: <key>=<root>,<subkey>,<value name>,<data>[,uninstall].
// The value name and the data are expanded; "NULL" names the key's default
// value; data 'D<number> is written as a 32-bit number, anything else as a
// string. Lines with fewer than four fields or another root are skipped.

namespace snvsetup {

class InstallLog;
struct Variables;

// The list section of a component's recorded values: <section>.$reg.
std::string RegistryListSection(const std::string& componentSection);

// Writes every line of the section; lines marked "uninstall" are recorded
// in the log as <root>,<subkey>,<value name> ("NULL" recorded as an empty
// name). Failures do not stop the installation: the count of lines that
// could not be written comes back.
int WriteRegistryLines(const ProfileFile& script, const std::string& section, const Variables& variables,
                       const std::string& componentSection, InstallLog& log);

// Undoes one recorded line: without a value name the key with everything
// below it is deleted, else the value.
bool RemoveRecordedValue(const std::string& recorded);

// 'D<decimal number> fitting in 32 bits.
bool ParseDwordData(const std::string& data, uint32_t& value);

}  // namespace snvsetup
