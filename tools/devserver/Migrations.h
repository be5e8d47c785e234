#pragma once

#include <string>
#include <vector>

namespace devserver {

// Both stores run the same SQL; only the user id column is declared in each one's own words.
enum class Dialect { sqlite, postgresql };

struct Migration {
    int version;
    std::vector<std::string> statements;
};

// Every schema change, oldest first. A store applies the ones above its "schema_version",
// each in one transaction that also records its version.
std::vector<Migration> Migrations(Dialect p_dialect);

} // namespace devserver
