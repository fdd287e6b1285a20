#include "catalogue/cataloguefile.h"

#include "base/regularfile.h"

#include <QFile>
#include <QFileInfo>

CatalogueFile::CatalogueFile(const QString& path)
{
    read(path);
    if (m_status != Status::Read)
        return;
    m_document = QJsonDocument::fromJson(m_bytes, &m_parseError);
    if (m_parseError.error != QJsonParseError::NoError)
        m_status = Status::InvalidJson;
    else if (!m_document.isObject())
        m_status = Status::NotAnObject;
}

void CatalogueFile::read(const QString& path)
{
    // Only a regular file is opened at all, so a pipe or a device named as the
    // catalogue cannot hold up the start.
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly | QIODevice::Text)) {
        const QFileInfo info(path);
        if (!info.exists())
            m_status = Status::Missing;
        else if (!info.isFile())
            m_status = Status::NotAFile;
        else
            m_status = Status::Unreadable;
        return;
    }
    if (file.size() > maxBytes) {
        m_status = Status::TooLarge;
        return;
    }

    m_bytes.reserve(int(file.size()));
    char chunk[64 * 1024];
    for (;;) {
        // A read error ends the bytes where it happened, as the end of the file would.
        const qint64 count = file.read(chunk, sizeof chunk);
        if (count <= 0)
            break;
        // The file may grow while it is read.
        if (m_bytes.size() + count > maxBytes) {
            m_status = Status::TooLarge;
            m_bytes.clear();
            return;
        }
        m_bytes.append(chunk, int(count));
    }
}
