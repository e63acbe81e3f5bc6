#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The text encodings an invoice file may come in: Base64 around an envelope,
// and Windows-1252 content named so by its XML declaration.

// DecodeBase64 done in the buffer itself: `text` becomes the bytes it stands
// for (never longer than the text, so nothing else is allocated). Every
// character outside the alphabet (line ends, blanks) is skipped, and so are
// PEM armour lines ("-----BEGIN PKCS7-----"); the first "=" ends the data.
void DecodeBase64InPlace(QByteArray& text);

// Appends Windows-1252 bytes as UTF-8. The five bytes the code page leaves
// undefined become the control characters of the same value: nothing is lost.
void appendWindows1252AsUtf8(QByteArray& utf8, QByteArrayView bytes);

// The value of the encoding named by the XML declaration that opens the
// content (after an optional UTF-8 byte-order mark), as a view into it; a
// null view when there is no declaration or it names no encoding.
QByteArrayView xmlDeclarationEncoding(QByteArrayView content);
