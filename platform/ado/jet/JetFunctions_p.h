#pragma once

#include <QStringView>

// The functions Jet SQL offers the builder, and what each becomes on SQLite:
// one of SQLite's own functions where its meaning is Jet's, otherwise a
// function of ours that registerFunctions() installs under a jet_ name (so
// that SQLite's own log(), time() and the rest keep their meaning, and LEFT
// and RIGHT, which SQLite's grammar keeps for joins, can be called at all).
namespace ado::jet {

struct FunctionSpec {
    const char* jetName;       // upper case
    const char* sqliteName;
    int minArgs;
    int maxArgs;
    bool aggregate;
};

// nullptr when Jet has no function of that name (compared without regard to case).
const FunctionSpec* findFunction(QStringView name);

// Our concatenation for Jet's &: Null counts as "", and only Nulls give Null.
inline constexpr const char* concatFunction = "jet_concat";

} // namespace ado::jet
