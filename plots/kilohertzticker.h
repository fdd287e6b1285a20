#ifndef KORIMO_KILOHERTZTICKER_H
#define KORIMO_KILOHERTZTICKER_H

// A frequency axis' ticker that labels its ticks in kHz while the axis keeps
// its coordinates in Hz: the ticks fall where the base ticker puts them (linear
// or logarithmic), only their labels are divided by 1000. Owned by the axis it
// is set on, through the library's shared pointer; GUI thread only.

#include <qcustomplot.h>

template<typename Base>
class KilohertzTicker : public Base
{
protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override
    {
        return Base::getTickLabel(tick / 1000.0, locale, formatChar, precision);
    }
};

#endif
