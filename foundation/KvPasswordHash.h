#pragma once
// Login passwords are stored as a salted slow hash of the normalised password, so that they can be
// verified but never read back. The normalisation keeps the login's comparison rules: blanks
// around it, letter case and the keyboard layout do not matter.
#include <QString>

class KvPasswordHash {
public:
    // "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; an empty password gives an empty text.
    static QString Hash(const QString& APassword, int AIterations = DefaultIterations);
    // True when the stored text is a hash of this class (as opposed to a legacy scrambled value).
    static bool IsHash(const QString& AStored);
    // Verifies a typed password against a stored hash, or against a legacy scrambled value, which the
    // caller should then store again as a hash. An empty stored value matches any password.
    static bool Verify(const QString& AStored, const QString& ATyped);
    // Trimmed, upper-cased, Russian letters replaced by the Latin characters of their keys.
    static QString Normalise(const QString& APassword);
    // The administrator's password keeps the rule of its scrambled form: only letter case does not
    // matter; blanks count and the layout is the one typed. Its hash is marked as such, and
    // Verify applies the rule of each stored hash.
    static QString HashCaseless(const QString& APassword, int AIterations = DefaultIterations);

    static constexpr int DefaultIterations = 100000;
};
