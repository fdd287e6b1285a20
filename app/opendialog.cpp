#include "app/opendialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QSettings>
#include <QTranslator>

namespace {
const QString catalogueFileName = QStringLiteral("korimo_data.json");
}

OpenDialog::OpenDialog(QWidget* parent)
    : QFileDialog(parent)
{
    prepareApplication();
    setAttribute(Qt::WA_DeleteOnClose);
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle(QStringLiteral("Ouvrir des enregistrements ou un catalogue"));
    setNameFilters({QStringLiteral("Enregistrements (*.wav *.wave *.bwf *.rf64 *.w64 *.flac *.mp3 *.ogg *.oga *.opus "
                                   "*.aif *.aiff *.aifc *.caf *.WAV *.FLAC *.MP3 *.OGG)"),
                    QStringLiteral("Catalogue korimo (%1)").arg(catalogueFileName),
                    QStringLiteral("Tous les fichiers (*)")});
    // Said here as well, for where Qt's French texts are not installed.
    setLabelText(QFileDialog::LookIn, QStringLiteral("Dossier :"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Nom du fichier :"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Type de fichier :"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Ouvrir"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));

    connect(this, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
        if (files.size() == 1 && QFileInfo(files.first()).fileName() == catalogueFileName)
            emit catalogueChosen(QFileInfo(files.first()).absolutePath());
        else if (!files.isEmpty())
            emit recordingsChosen(files);
    });
}

void OpenDialog::prepareApplication()
{
    // No folder can be made under /dev/null: the settings Qt's own classes
    // keep for the user are neither read nor written.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));

    // Parented to the application object: gone with it, and then loaded again
    // for the next one.
    static QPointer<QTranslator> translator;
    if (translator)
        return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}
