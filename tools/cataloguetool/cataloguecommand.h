#ifndef KORIMO_CATALOGUECOMMAND_H
#define KORIMO_CATALOGUECOMMAND_H

// The command line of korimo-catalogue: "import [--replace] SOURCE DATA",
// "check [--json] DATA", --help and --version, in French, and the exit status
// of each. Made by main() (or a test) once a core application object exists,
// and run on that thread.

#include <QStringList>

class QTextStream;

class CatalogueCommand
{
public:
    // `arguments` begins with the program name.
    explicit CatalogueCommand(const QStringList& arguments);

    // 0 on success and for a clean catalogue, 1 when an import failed or a
    // check found problems, 2 for a wrong command line or unreadable data.
    int run(QTextStream& out, QTextStream& err) const;

    static QString helpText();

private:
    int runImport(const QStringList& arguments, bool replace, QTextStream& out, QTextStream& err) const;
    int runCheck(const QStringList& arguments, bool json, QTextStream& out, QTextStream& err) const;
    int usageError(const QString& error, QTextStream& err) const;

    QStringList m_arguments;
};

#endif
