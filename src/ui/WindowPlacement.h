#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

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
// The margins of a frame around content; none (null) where the frame does
// not enclose the content: a window manager tells the frame of a window it
// is framing before that frame has its size (a frame of 1x1, or 50x33, for
// a window of 512x512), and such a frame is not the window's own yet.
QMargins frameMarginsBetween(const QRect& frame, const QRect& content);
// The frame the window system has drawn around the window: null until it
// has framed the window (and while it tells a frame not the window's own),
// and where it draws none.
QMargins drawnFrameMarginsOf(const QWidget* window);
// The frame around a window's content: the window system's once it has
// framed the window (none where a manager shows it without one), else the
// one it gave the client's last framed window as that window showed (not
// maximized, in one direction or both, nor full screen: a window manager
// frames every window alike as it shows, and those its own way), else the
// assumed one.
QMargins frameMarginsOf(const QWidget* window);
// A title bar and borders as window managers draw them, at most.
inline constexpr QMargins kTypicalFrameMargins{4, 32, 4, 4};
// The frame taken for a window while no window of the client has been
// framed yet (at its start): on X11, where a window manager frames the
// windows after they are placed, kTypicalFrameMargins, so that a window
// placed before its frame is known keeps its title bar on the screen;
// elsewhere none. A test that stands for a framing window system sets it.
QMargins assumedFrameMargins();
void setAssumedFrameMargins(const QMargins& margins);
// Where a window's frame stands, and moving a window by its frame. Until the
// window system has framed a window whose platform window exists, a move
// places its content (X11 keeps the content where it is put and draws the
// frame around it, the title bar above): such a window's content goes below
// where its frame is to stand, by the frame the last framed window had, and
// its frame is taken to stand there; one made where it was moved has its
// frame put there. A hidden window the client placed stands where the
// client knows it (see keepAtPlace).
QPoint frameTopLeftOf(const QWidget* window);
void moveFrameTo(QWidget* window, const QPoint& frameTopLeft);
// The available area of the window's screen (the primary screen's while it
// has none); empty without a screen.
QRect availableAreaOf(const QWidget* window);

// A place the client gives a window: the top-left corner of a frame of that
// size (the window's with the frame margins it has or will have) in the
// screen's available area (empty without a screen).
using FramePlace = std::function<QPoint(const QSize& frameSize, const QRect& area)>;
// The one way the client puts a window at a place: its frame goes there now
// and each time the window is shown while it stands there; the window
// manager's first placement of the shown window, where it puts the frame
// elsewhere, is corrected once (the place taken again for the frame the
// window got). Once the window stands framed at its place (or after a short
// bound of events and time), nothing watches it: a maximize, a resize or a
// move (by the user, a pager, the manager or code) is the window's own, and
// it then no longer stands at its place. Whether it stands there is built on
// the place given and the moves seen, never on a frame read back: a frame
// the manager draws, changes or takes away, however late, is no move. A
// hidden window's frame stands at its place, or where the last move seen
// left it (frameTopLeftOf), whatever the window system does with the hidden
// window. Returns the placement's number (each placement of a window has a
// new one).
int keepAtPlace(QWidget* window, FramePlace place);
// Whether the window stands at the place the client gave it last (with that
// placement's number; 0 for any): no move of it was seen since, and it was
// not resized.
bool standsAtPlace(const QWidget* window, int placement = 0);
// Places the window's frame in a corner of its screen's available area
// (keepAtPlace): until the user moves it, it stays in the corner.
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
// Lets a window of its designed size (its present one) be as low as
// `leastHeight` where the screen leaves no more: its layout, or else
// `layOut`, lays the window's content out again for each height it takes (a
// part of the content's own scrolls the difference, the buttons stay where
// they are seen).
// fitIntoArea then lowers such a window instead of scrolling all of it.
void allowLowerHeight(QWidget* window, int leastHeight, std::function<void(int height)> layOut);
// The scroll area fitIntoArea put a window's content into; null for none.
QScrollArea* contentScrollerOf(const QWidget* window);

// Places a window that is about to be shown: it is fitted into the available
// area (fitIntoArea); one standing at the client's place keeps it; one the
// user moved keeps where it was, moved by its frame into the area where it
// lies off it; one never placed opens centred in the area. Either way it is
// placed by keepAtPlace. One about to be shown maximized or full screen is
// left to the window manager as it is.
void placeForShowing(QWidget* window);

}  // namespace tenmori
