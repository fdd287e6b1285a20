#ifndef KORIMO_COMMANDLINETRANSLATOR_H
#define KORIMO_COMMANDLINETRANSLATOR_H

// Puts the few texts of Qt's command-line parser ("Usage:", "Options:", its
// error messages) into French, so that `korimo --help` is French whatever
// translations the system has. Installed on the application object by
// CommandLine::answer(); lives on the main thread.

#include <QTranslator>

class CommandLineTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit CommandLineTranslator(QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

#endif
