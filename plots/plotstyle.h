#ifndef KORIMO_PLOTSTYLE_H
#define KORIMO_PLOTSTYLE_H

// The plots' palette and fonts, in one place so that the plots and the main
// window around them keep one look (the menu's own colours are in its style
// sheet). Constants, read on the GUI thread where the plots are drawn.

#include <QColor>
#include <QFont>

namespace plotstyle {

// Around the plots' axis rectangles, and the menu view's clear colour: the
// window's background below the top of its gradient.
inline const QColor background(0xdf, 0xe4, 0xea);

// Within the axis rectangles.
inline const QColor plotArea(0xff, 0xff, 0xff);

// The axes, their ticks and labels, and the readout's frame.
inline const QColor axisInk(0x6b, 0x7b, 0x89);

// The waveform's title, a little darker than the axes.
inline const QColor titleInk(102, 108, 118);

inline const QColor gridLine(140, 140, 140);

inline const QColor subGridLine(80, 80, 80);

inline const QColor waveform(0x66, 0xde, 0xff);

// The line a plot shows before any recording.
inline const QColor blankText(0x8a, 0x94, 0x9e);

// The readout's text, on a white that lets the plot show through a little.
inline const QColor readoutText(0x2f, 0x36, 0x40);

inline const QColor readoutBackground(255, 255, 255, 230);

// The playback cursor over a light picture, and over a gradient whose ends are
// dark.
inline const QColor cursorOnLight(Qt::black);

inline const QColor cursorOnDark(Qt::white);

// The selection: a blue that shows through on the white waveform and on the
// spectrogram's gradients alike.
inline const QColor selectionFill(0x2a, 0x7f, 0xff, 60);

inline const QColor selectionEdge(0x2a, 0x7f, 0xff, 220);

// On the spectrogram's mostly dark map a blue band hardly shows: a light one.
inline const QColor selectionFillOnMap(255, 255, 255, 56);

inline const QColor selectionEdgeOnMap(255, 255, 255, 200);

// A function: fonts are not made before the application.
inline QFont titleFont()
{
    return QFont("helvetica", 11, QFont::Normal, false);
}

// The colour scale's label: small, close to its numbers.
constexpr int scaleLabelPixels = 10;

} // namespace plotstyle

#endif
