#ifndef KORIMO_CATALOGUEFILE_H
#define KORIMO_CATALOGUEFILE_H

// The catalogue file read the one way korimo reads it: whole, in text mode, up
// to a size limit, parsed by Qt's JSON parser. The catalogue service takes its
// document from here and the catalogue tool its verdict on the file, so both see
// the same file the same way. A plain value, used on the thread that reads.

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

class CatalogueFile
{
public:
    enum class Status
    {
        Read,
        Missing,
        NotAFile,
        Unreadable,
        TooLarge,
        InvalidJson,
        NotAnObject
    };

    // Far above any real catalogue: a runaway file must not take the whole
    // memory; it reads as no bytes, like an unreadable one.
    static constexpr qint64 maxBytes = qint64(128) * 1024 * 1024;

    explicit CatalogueFile(const QString& path);

    Status status() const { return m_status; }
    // Null unless the bytes were read and parsed.
    const QJsonDocument& document() const { return m_document; }
    // The families; empty unless status() is Read.
    QJsonObject catalogue() const { return m_document.object(); }
    // Meaningful when status() is InvalidJson.
    const QJsonParseError& parseError() const { return m_parseError; }
    // The bytes that were parsed, so that a parse error's offset can be placed.
    const QByteArray& bytes() const { return m_bytes; }

private:
    void read(const QString& path);

    Status m_status = Status::Read;
    QByteArray m_bytes;
    QJsonDocument m_document;
    QJsonParseError m_parseError{};
};

#endif
