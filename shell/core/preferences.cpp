/*
 * Keeps the settings as one JSON object in memory and moves it to and from disk as a whole. Load
 * fixes the file's path and replaces the object when the text parses; Set changes only memory
 * until Save writes everything back. The text comes from a recursive writer, in which writeValue
 * hands objects and arrays to their own functions and these call it again for each member, one
 * level deeper. One global store, made by Initialize, serves the callers of Preferences.
 */
#include "shell/core/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <memory>

#include "shell/core/paths.h"

namespace PreferencesModule {

namespace {

std::unique_ptr<Prefs> g_preferences;

// Control, formatting and other special characters that are written as an escape instead of raw
// UTF-8. The highest is 0xFFFF, so four hexadecimal digits are enough.
bool escapedAsUnicode(char32_t c) {
    return c <= 0x1F || c == 0x7F || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F || c == 0x17B4 ||
           c == 0x17B5 || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

void writeString(QByteArray& out, const QString& text) {
    out += '"';
    // Walks whole code points, so a character outside the 16-bit range is written as one UTF-8
    // sequence and not as two surrogate halves.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'"':
            out += "\\\"";
            continue;
        case U'\\':
            out += "\\\\";
            continue;
        case U'/':
            out += "\\/";
            continue;
        case U'\b':
            out += "\\b";
            continue;
        case U'\f':
            out += "\\f";
            continue;
        case U'\n':
            out += "\\n";
            continue;
        case U'\r':
            out += "\\r";
            continue;
        case U'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        // For example, 0x1F gives "1f", which is padded to "001f" and written after the backslash
        // and the u.
        if (escapedAsUnicode(c))
            out += QByteArrayLiteral("\\u") + QByteArray::number(uint(c), 16).rightJustified(4, '0');
        else
            out += QString::fromUcs4(&c, 1).toUtf8();
    }
    out += '"';
}

void writeValue(QByteArray& out, const QJsonValue& value, int depth);

void indent(QByteArray& out, int depth) { out += QByteArray(qsizetype(2) * depth, ' '); }

// The caller has already placed the cursor, so the opening brace is not indented; the members get
// depth + 1 and the closing brace depth. At depth 0 a member "a" of 1 gives "{", then two blanks
// and "a":1, then "}", on three lines. Members come out in QJsonObject's key order, not in the
// order they were set.
void writeObject(QByteArray& out, const QJsonObject& object, int depth) {
    if (object.isEmpty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    for (auto it = object.begin(); it != object.end(); ++it) {
        indent(out, depth + 1);
        writeString(out, it.key());
        out += ':';
        writeValue(out, it.value(), depth + 1);
        if (std::next(it) != object.end())
            out += ',';
        out += '\n';
    }
    indent(out, depth);
    out += '}';
}

void writeArray(QByteArray& out, const QJsonArray& array, int depth) {
    if (array.isEmpty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (qsizetype i = 0; i < array.size(); ++i) {
        indent(out, depth + 1);
        writeValue(out, array.at(i), depth + 1);
        if (i + 1 < array.size())
            out += ',';
        out += '\n';
    }
    indent(out, depth);
    out += ']';
}

void writeValue(QByteArray& out, const QJsonValue& value, int depth) {
    switch (value.type()) {
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Object:
        writeObject(out, value.toObject(), depth);
        break;
    case QJsonValue::Array:
        writeArray(out, value.toArray(), depth);
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double: {
        // Qt's own number form, taken from a one-element compact array.
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Drops the two brackets: "[1.5]" becomes "1.5".
        out += text.mid(1, text.size() - 2);
        break;
    }
    // Null and undefined values both end here.
    default:
        out += "null";
        break;
    }
}

}  // namespace

PreferenceNotFoundException::PreferenceNotFoundException(const QString& name)
    : std::runtime_error(QStringLiteral("Preference value '%1' does not exist.").arg(name).toStdString()) {}

Prefs::Prefs(QString appName) : mAppName(std::move(appName)) {}

bool Prefs::Load() {
    const QString folder = Paths::applicationDataDir() + u'/' + mAppName;
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    // Set before any reading, so Save works after a first start on which Load returned false for
    // want of a file.
    mPreferencesFile = folder + u'/' + mAppName + QStringLiteral(".pref");

    QFile file(mPreferencesFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A file holding valid JSON with an array at the top is refused too. On each failure the
    // values in memory stay as they were.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    mPreferences = document.object();
    return true;
}

bool Prefs::Save() {
    if (mPreferencesFile.isEmpty())
        return false;
    const QByteArray text = toText(mPreferences);
    QSaveFile file(mPreferencesFile);
    // Unbuffered, so a short write (a full disk) shows in write()'s result:
    // a buffered flush would drop it silently and commit a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(text) != text.size()) {
        // The earlier file stays in place, since only commit() replaces it.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QJsonValue Prefs::Get(const QString& name) const {
    // Checked apart because value() gives an undefined value for an absent name; a stored null is
    // returned and does not throw.
    if (!mPreferences.contains(name))
        throw PreferenceNotFoundException(name);
    return mPreferences.value(name);
}

void Prefs::Set(const QString& name, const QJsonValue& value) { mPreferences.insert(name, value); }

QString Prefs::textOrEmpty(const QString& name) const {
    try {
        // Going through QVariant turns a number or a boolean into text as well, so a stored 12
        // reads as "12", where QJsonValue's own toString() would give an empty text.
        return Get(name).toVariant().toString();
    } catch (const PreferenceNotFoundException&) {
        return QString();
    }
}

QByteArray Prefs::toText(const QJsonObject& object) {
    QByteArray out;
    writeObject(out, object, 0);
    return out;
}

// References taken from Preferences() before this call are left dangling, as the old store is
// destroyed.
void Initialize(const QString& name) { g_preferences = std::make_unique<Prefs>(name); }

Prefs& Preferences() {
    // Initialize must have run first; the assertion checks this only in builds that keep
    // assertions.
    Q_ASSERT(g_preferences);
    return *g_preferences;
}

}  // namespace PreferencesModule
