#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace tenmori {

// Windows are placed by their frame (title bar and borders included), inside
// the available area of the screen (the screen less the desktop's panels),
// so that a window manager's title bar never pushes a window's buttons off
// the screen. QWidget::move places the frame's top-left corner.

// The frame moved (not resized) into the area; where it does not fit, its
// top-left corner stays inside, so that the title bar can be reached.
QRect keepFrameInside(const QRect& frame, const QRect& available);
// The top-left corner of a frame of that size in a corner of the area.
QPoint frameAtCorner(const QSize& frameSize, const QRect& available, Qt::Corner corner);
// The top-left corner of a frame of that size centred in the area (kept
// inside it where it does not fit).
QPoint frameCentred(const QSize& frameSize, const QRect& available);
// The frame around a window's content: the window system's once it has
// framed the window, else the one it gave the client's last framed window
// (a window manager frames every window alike), else none.
QMargins frameMarginsOf(const QWidget* window);
// Where a window's frame stands, and moving a window by its frame. Until the
// window system has framed a window whose platform window exists, a move
// places its content (X11 keeps the content where it is put and draws the
// frame around it, the title bar above): such a window's content goes below
// where its frame is to stand, by the frame the last framed window had, and
// its frame is taken to stand there.
QPoint frameTopLeftOf(const QWidget* window);
void moveFrameTo(QWidget* window, const QPoint& frameTopLeft);
// The available area of the window's screen (the primary screen's while it
// has none); empty without a screen.
QRect availableAreaOf(const QWidget* window);

// Places the window's frame in a corner of its screen's available area, now
// and once more when the window system frames the window (its frame then
// grows by the title bar): until the user moves it, it stays in the corner.
void placeAtCorner(QWidget* window, Qt::Corner corner);

// Makes a window fit the available area by its frame. One larger than the
// area gets the size the area leaves: a window that can take that size (it
// lays itself out again) is resized; one whose content cannot shrink (a
// fixed size, a larger minimum) shows its content in a scroll area of that
// size, every control in its place (laid out again by the window's layout,
// if it has one, down to the layout's least size) and reachable by
// scrolling. A window that fits is left as it is. The scroll area, when
// made, is returned.
QScrollArea* fitIntoArea(QWidget* window, const QRect& available);
// The scroll area fitIntoArea put a window's content into; null for none.
QScrollArea* contentScrollerOf(const QWidget* window);

// Places a window that is about to be shown: it is fitted into the available
// area (fitIntoArea); one given a place before (by code or by the user) keeps
// it, moved by its frame into the area where it lies off it; one never
// placed opens centred in the area.
void placeForShowing(QWidget* window);

}  // namespace tenmori
