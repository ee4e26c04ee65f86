/*
 * Loads and saves the macro buttons as numbered keys of one settings section; reading and writing
 * mirror each other, so a default caption goes out as an empty value and an empty one comes back
 * as the default.
 */
#include "macros.h"

#include "platform/core/profile.h"

namespace Tarvelink {

namespace {

const QString Section = QStringLiteral("Macros");
constexpr int ValueBufferSize = 4096;

QString Read(const ProfileSectionReader &r, const QString &key) {
    return UnquoteValue(r.text(key, ValueBufferSize));
}

} // namespace

// index counts from 0 while the keys count from 1: index 0 is Name1 and Shift+F2, index 7 is Name8
// and Shift+F9.
QString DefaultMacroName(int index) {
    return QStringLiteral("Shift+F%1").arg(index + 2);
}

MacroSet ReadMacros(const QString &path) {
    const ProfileSectionReader r(Section, path);
    MacroSet macros;
    for (int i = 0; i < MacroCount; ++i) {
        const QString n = QString::number(i + 1);
        macros[size_t(i)].name = Read(r, QStringLiteral("Name") + n);
        macros[size_t(i)].text = Read(r, QStringLiteral("Text") + n);
        if (macros[size_t(i)].name.isEmpty())
            macros[size_t(i)].name = DefaultMacroName(i);
    }
    return macros;
}

ProfileSection MacrosSection(const MacroSet &macros) {
    ProfileSection section{Section, {}};
    for (int i = 0; i < MacroCount; ++i) {
        const QString n = QString::number(i + 1);
        const QString &name = macros[size_t(i)].name;
        // A caption typed exactly like the default is treated as no caption.
        section.keys.emplace_back(QStringLiteral("Name") + n,
                                  name == DefaultMacroName(i) ? QString() : QuoteValue(name));
        section.keys.emplace_back(QStringLiteral("Text") + n, QuoteValue(macros[size_t(i)].text));
    }
    return section;
}

} // namespace Tarvelink
