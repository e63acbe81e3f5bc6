#pragma once

#include <QByteArray>

namespace TestSupport {

// Ten entities, each standing for ten of the one before: "&l9;" would expand
// to 10^9 copies of "lol" if a parser let it. The declarations only, for an
// internal subset.
inline QByteArray nestedEntityDeclarations() {
    QByteArray nested = "<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        nested += "<!ENTITY l" + QByteArray::number(i) + " \"" + ("&l" + QByteArray::number(i - 1) + ";").repeated(10) +
                  "\">";
    return nested;
}

}  // namespace TestSupport
