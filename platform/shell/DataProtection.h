#pragma once

#include <QString>

namespace shell {

// The per-user data-protection service: seals secrets (passwords) so that
// only the same user can read them back. The key is made on first use,
// readable by its owner only (0600), under the user's config folder
// ($XDG_CONFIG_HOME/tessera/secret.key), or at the path named by
// TESSERA_SECRET_KEY_FILE (tests use a temporary one).
//
// A sealed text starts with a marker, so a reader can tell it from a plain
// text; it holds no ";" or blank and so stands unquoted in a connection
// string.
class DataProtection {
public:
    static QString keyPath();

    static bool isSealed(const QString& text);
    // RuntimeError 75 when the key cannot be made or read.
    static QString seal(const QString& plain);
    // RuntimeError 5 when the text is not sealed, damaged, or sealed with
    // another key (another user's, or a key since replaced).
    static QString unseal(const QString& sealed);
};

} // namespace shell
