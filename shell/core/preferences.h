#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <stdexcept>

// The program's settings: named values in one JSON object, kept in
// <application data>/<name>/<name>.pref.
namespace PreferencesModule {

class PreferenceNotFoundException : public std::runtime_error {
public:
    explicit PreferenceNotFoundException(const QString& name);
    QString Message() const { return QString::fromUtf8(what()); }
};

class Prefs {
public:
    explicit Prefs(QString appName);

    // Reads the file (creating its folder when missing). False when there is no
    // file, it cannot be read, or it does not hold a JSON object.
    bool Load();
    // Replaces the file atomically. False before Load and on any write error.
    bool Save();

    // Throws PreferenceNotFoundException for a name the store does not hold.
    QJsonValue Get(const QString& name) const;
    void Set(const QString& name, const QJsonValue& value);

    // Lookup by name: reading calls Get, assigning calls Set.
    class Entry {
    public:
        operator QJsonValue() const { return m_prefs.Get(m_name); }
        QString toString() const { return m_prefs.Get(m_name).toVariant().toString(); }
        Entry& operator=(const QJsonValue& value) {
            m_prefs.Set(m_name, value);
            return *this;
        }

    private:
        friend class Prefs;
        Entry(Prefs& prefs, QString name) : m_prefs(prefs), m_name(std::move(name)) {}
        Prefs& m_prefs;
        QString m_name;
    };
    Entry operator[](const QString& name) { return Entry(*this, name); }

    // Text of a name the readers treat as empty when absent.
    QString textOrEmpty(const QString& name) const;

    const QString& filePath() const { return mPreferencesFile; }

    // The file's exact text form: two-blank indent, no blank around ':',
    // "/" written "\/", no final line end.
    static QByteArray toText(const QJsonObject& object);

private:
    QJsonObject mPreferences;
    QString mPreferencesFile;
    QString mAppName;
};

// Creates the store under that name, replacing any earlier one unsaved.
void Initialize(const QString& name);
// The store made by Initialize.
Prefs& Preferences();

}  // namespace PreferencesModule
