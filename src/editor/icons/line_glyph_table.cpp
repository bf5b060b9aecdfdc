/*
 * Holds the drawing of each line icon as text commands on a 24-unit grid, where x grows to the
 * right and y downwards. A row pairs an enumerator with one or more command strings, and the glyph
 * painter runs these in order as one drawing, so a shared shape can come first and the marks that
 * tell one icon from another after it. Nothing is parsed here: a string is read only when its
 * glyph is drawn, and a mistake in it shows up as an exception then, not at start-up.
 */
#include "editor/icons/line_glyph_table.h"

namespace orvel {
namespace {

// Shapes that several glyphs start from.
const char *const kCalendarFrame = "R4 5.5 16 14.5 2.5 M4 10 L20 10 M8.5 3.5 L8.5 7 M15.5 3.5 L15.5 7 ";
// Three strokes: the lid from x 4.5 to 19.5 at y 6.5, the handle rising from it to y 4, and the
// tapering body down to y 20. The body is left open at the top because the lid line already closes
// it. Every stroke mirrors around x = 12, for example 6.5 and 17.5, so a change on one side needs
// its counterpart on the other. Both glyphs that use the shape put their marks inside the body,
// between x 9.8 and 14.2 and from y 10 to 16.5; a narrower or shorter body would run into them.
const char *const kBin = "M4.5 6.5 L19.5 6.5 M9.5 6.5 L9.5 4 L14.5 4 L14.5 6.5 M6.5 6.5 L7.5 20 L16.5 20 L17.5 6.5 ";
// Three circles and a rectangle that U merges into one outline; without it their edges would show
// inside the cloud. The outer circles, of radius 4 around y 14.5, reach down to 18.5, and the
// rectangle from y 14.5 with height 4 ends there too, which gives the flat base between x 7.5 and
// 17. U has to stay the last command: it also paints the outline, so the tick, slash or arrow in
// the next part is stroked on its own and not merged into the cloud. A shape added to the cloud
// belongs before it.
const char *const kCloud = "E7.5 14.5 4 4 E12.5 10.5 5.5 5.5 E17 14.5 4 4 R7.5 14.5 9.5 4 0 U ";
// Four text lines at y 5, 10, 14 and 19, of which the middle two start at x 11 instead of 4. The
// gap on the left is room for the arrowhead that each user of the shape adds: one spans x 5 to 8
// and points left, the other spans x 4 to 7 and points right, both from y 9 to 15 with the tip at
// y 12, midway between the middle lines. Starting those lines further left would make them touch
// the arrowheads, since round caps and the pen width already take up part of the gap.
const char *const kIndentedLines = "M4 5 L20 5 M11 10 L20 10 M11 14 L20 14 M4 19 L20 19 ";

// Rows must stand in the order of the LineGlyph enumerators, because the lookup uses the
// enumerator's number as an index; add or move a row in both places. Arc angles are in degrees
// from three o'clock, counter-clockwise when positive: in the lock, "A8.5 4 7 7 180 -180" starts
// at (8.5, 7.5), where the line before it ends, and passes over the top to (15.5, 7.5). A mode
// holds until the next mode letter, so the wallet keeps F for its last dot. W replaces the
// caller's pen width, so the bulleted list's lines are 1.8 wide at any requested width.
const std::vector<LineGlyphSource> kGlyphs = {
    // The workspace chrome.
    {LineGlyph::add, {"M12 5 L12 19 M5 12 L19 12"}},
    {LineGlyph::back, {"M15 5 L8 12 L15 19"}},
    {LineGlyph::forward, {"M9 5 L16 12 L9 19"}},
    {LineGlyph::more, {"F E12 6 1.7 1.7 E12 12 1.7 1.7 E12 18 1.7 1.7"}},
    {LineGlyph::splitView, {"R3.5 5 17 14 2.5 M12 5 L12 19"}},
    {LineGlyph::singlePane, {"R3.5 5 17 14 2.5 M3.5 9 L20.5 9"}},
    {LineGlyph::swapPanes, {"M4 8.5 L19 8.5 M15.5 5 L19 8.5 L15.5 12 M5 15.5 L20 15.5 M8.5 12 L5 15.5 L8.5 19"}},
    {LineGlyph::tab, {"M3.5 19 L3.5 6.5 L10.5 6.5 L12 9.5 L20.5 9.5 L20.5 19 Z"}},
    {LineGlyph::close, {"M7 7 L17 17 M17 7 L7 17"}},
    {LineGlyph::search, {"E10.5 10.5 5.5 5.5 M14.6 14.6 L19.5 19.5"}},
    {LineGlyph::info, {"E12 12 8.5 8.5 M12 11 L12 16.5 P12 7.8"}},
    {LineGlyph::today, {kCalendarFrame, "R13 13.5 3 3 0"}},
    {LineGlyph::timer, {"E12 13.5 7.5 7.5 M9.5 3 L14.5 3 M12 13.5 L12 9 M18 7.5 L19.5 6"}},
    {LineGlyph::cloudDone, {kCloud, "M9.5 14 L11.5 16 L15.5 12"}},
    {LineGlyph::lock, {"R5.5 10.5 13 10 2 M8.5 10.5 L8.5 7.5 A8.5 4 7 7 180 -180 L15.5 10.5 M12 14.5 L12 16.5"}},
    {LineGlyph::check, {"M5 12.5 L9.5 17 L19 7.5"}},
    {LineGlyph::sparkle, {
        "M10 6.5 Q11.35 12.65 17.5 14 Q11.35 15.35 10 21.5 Q8.65 15.35 2.5 14 Q8.65 12.65 10 6.5 M18 2.5 "
        "Q18.54 4.96 21 5.5 Q18.54 6.04 18 8.5 Q17.46 6.04 15 5.5 Q17.46 4.96 18 2.5"}},
    {LineGlyph::devices, {"R2.5 5 13 9.5 1.5 M9 14.5 L9 18.5 M5.5 18.5 L12.5 18.5 R16.5 8 5 11 1.2"}},
    {LineGlyph::stickyNote, {
        "M5 4.5 L19 4.5 L19 14.5 L14.5 19.5 L5 19.5 Z M14.5 19.5 L14.5 14.5 L19 14.5 M8.5 9 L15.5 9 "
        "M8.5 12.5 L12.5 12.5"}},
    {LineGlyph::editNote, {
        "M3.5 6.5 L15 6.5 M3.5 11 L13 11 M3.5 15.5 L9 15.5 M12.5 20.5 L13 17.5 L19 11.5 L21.5 14 "
        "L15.5 20 Z"}},
    {LineGlyph::restore, {"O5.5 4.5 15 15 160 -320 M3.2 7.6 L6 10.6 L8.8 7.9 M13 8.5 L13 12 L15.5 14"}},
    {LineGlyph::handshake, {
        "M2 9 L5.5 6.5 L9 7.5 L11.5 6.5 L14.5 6.5 L18.5 6.5 L22 9 M11.5 6.5 L8 10 L9.5 11.5 L13 9 "
        "L18.5 14 L14 18.5 L11.5 16 L9 18 M5.5 6.5 L4.5 14.5 M4.5 14.5 L9 18 M18.5 6.5 L19.5 13 M19.5 13 "
        "L18.5 14"}},
    {LineGlyph::share, {
        "M8.5 9.5 L5.5 9.5 L5.5 20.5 L18.5 20.5 L18.5 9.5 L15.5 9.5 M12 3.5 L12 14.5 M8.5 7 L12 3.5 "
        "L15.5 7"}},
    {LineGlyph::article, {"R4.5 4.5 15 15 2 M8 9 L16 9 M8 12 L16 12 M8 15 L13 15"}},
    {LineGlyph::warning, {"M12 3.5 L21 19.5 L3 19.5 Z M12 9.5 L12 13.8 P12 16.6"}},
    {LineGlyph::folder, {"M3.5 18.5 L3.5 5.5 L9.5 5.5 L11.5 8 L20.5 8 L20.5 18.5 Z M3.5 11 L20.5 11"}},
    {LineGlyph::checkBox, {"R4 4 16 16 3 M8 12.2 L10.8 15 L16.2 9.2"}},
    {LineGlyph::flame, {
        "M12 21 C7.5 21 5 17.8 5 14.2 C5 9.8 9.5 7.5 10.5 3 C13.5 5.5 14.5 8.5 14 11 "
        "C15.5 10.5 16.5 9.2 16.8 8 C18.3 9.8 19 12 19 14.2 C19 17.8 16.5 21 12 21 M12 21 "
        "C10 21 9 19.6 9 18 C9 16 11 15 12 13 C13 15 15 16 15 18 C15 19.6 14 21 12 21"}},
    {LineGlyph::lightBulb, {
        "M9 16.5 C9 14 5.5 12.5 5.5 9.5 C5.5 5.9 8.4 3 12 3 C15.6 3 18.5 5.9 18.5 9.5 "
        "C18.5 12.5 15 14 15 16.5 Z M9.5 19 L14.5 19 M10.5 21.5 L13.5 21.5"}},
    {LineGlyph::globe, {"E12 12 8.5 8.5 E12 12 3.8 8.5 M3.5 12 L20.5 12"}},
    {LineGlyph::insights, {
        "M3.5 18 L9 12.5 L13.5 16 L20.5 8.5 E3.5 18 1.2 1.2 E9 12.5 1.2 1.2 E13.5 16 1.2 1.2 "
        "E20.5 8.5 1.2 1.2 M15 3 L15 7 M13 5 L17 5"}},
    {LineGlyph::dragIndicator, {
        "F E9 6 1.7 1.7 E9 12 1.7 1.7 E9 18 1.7 1.7 E15 6 1.7 1.7 E15 12 1.7 1.7 E15 18 1.7 1.7"}},
    {LineGlyph::flag, {"M6 4.5 L18.5 4.5 L15.5 8.5 L18.5 12.5 L6 12.5 Z M6 4.5 L6 20.5"}},
    {LineGlyph::flagFilled, {"B M6 4.5 L18.5 4.5 L15.5 8.5 L18.5 12.5 L6 12.5 Z S M6 4.5 L6 20.5"}},
    {LineGlyph::indentArrow, {"M6 4.5 L6 14 L18.5 14 M15 10.5 L18.5 14 L15 17.5"}},
    {LineGlyph::deferToEnd, {"M19.5 5 L19.5 19 M4 12 L16 12 M12 8 L16 12 L12 16"}},
    {LineGlyph::play, {"M8 5 L19 12 L8 19 Z"}},
    {LineGlyph::deleteBin, {kBin, "M10.5 10 L10.5 16.5 M13.5 10 L13.5 16.5"}},
    {LineGlyph::expandMore, {"M7 9.5 L12 14.5 L17 9.5"}},
    {LineGlyph::assignment, {"R5 4.5 14 16.5 2 R9 3 6 3.5 1 M8.5 11 L15.5 11 M8.5 14.5 L13 14.5"}},
    {LineGlyph::arrowUp, {"M12 19 L12 5 M6.5 10.5 L12 5 L17.5 10.5"}},
    {LineGlyph::checklist, {
        "M3.5 7.5 L5.5 9.5 L9.5 5.5 M3.5 15.5 L5.5 17.5 L9.5 13.5 M13 7.5 L20.5 7.5 M13 15.5 L20.5 15.5"}},
    {LineGlyph::monthCalendar, {
        kCalendarFrame,
        "F E8 13.5 1.1 1.1 E12 13.5 1.1 1.1 E16 13.5 1.1 1.1 E8 17 1.1 1.1 E12 17 1.1 1.1 E16 17 1.1 1.1"}},
    {LineGlyph::inventory, {"R3 4 18 4.5 1 R4.5 8.5 15 11.5 0 M10 12.5 L14 12.5"}},
    {LineGlyph::filmCreation, {
        "R3.5 9.5 17 10.5 0 M3.5 9.5 L2.8 6.2 L19.5 2.8 L20.3 6.2 Z M7.8 5.2 L9.9 8.2 M12.8 4.2 "
        "L14.9 7.2 M10 14.8 L14 14.8 M12 12.8 L12 16.8"}},
    {LineGlyph::wallet, {"R3.5 6 17 13.5 2.5 M5.5 6 L16 3.5 L17 6 R14 10.5 6.5 4.5 1.5 F E16.6 12.75 0.9 0.9"}},
    {LineGlyph::settings, {
        "M21.16 11.1 L21.16 12.9 L18.6 14 L18.09 15.25 L19.11 17.84 L17.84 19.11 L15.25 18.09 L14 18.6 "
        "L12.9 21.16 L11.1 21.16 L10 18.6 L8.75 18.09 L6.16 19.11 L4.89 17.84 L5.91 15.25 L5.4 14 "
        "L2.84 12.9 L2.84 11.1 L5.4 10 L5.91 8.75 L4.89 6.16 L6.16 4.89 L8.75 5.91 L10 5.4 L11.1 2.84 "
        "L12.9 2.84 L14 5.4 L15.25 5.91 L17.84 4.89 L19.11 6.16 L18.09 8.75 L18.6 10 Z E12 12 2.9 2.9"}},
    {LineGlyph::barChart, {"R4.5 12 3.5 8 0 R10.25 4.5 3.5 15.5 0 R16 9 3.5 11 0"}},
    {LineGlyph::edit, {
        "M4 20 L4.8 15.8 L15.5 5.1 C16.3 4.3 17.5 4.3 18.3 5.1 L18.9 5.7 C19.7 6.5 19.7 7.7 18.9 8.5 "
        "L8.2 19.2 Z M13.6 7 L17 10.4"}},
    {LineGlyph::stop, {"F R6.5 6.5 11 11 2"}},
    {LineGlyph::centreFocus, {
        "M4 9 L4 4 L9 4 M15 4 L20 4 L20 9 M20 15 L20 20 L15 20 M9 20 L4 20 L4 15 F E12 12 2.6 2.6"}},
    {LineGlyph::repeat, {
        "M4.5 12.5 L4.5 7.5 L19 7.5 M16 4.5 L19 7.5 L16 10.5 M19.5 11.5 L19.5 16.5 L5 16.5 M8 13.5 "
        "L5 16.5 L8 19.5"}},
    {LineGlyph::label, {"M3.5 6.5 L15.5 6.5 L20.5 12 L15.5 17.5 L3.5 17.5 Z"}},
    {LineGlyph::fastForward, {"M3.5 6.5 L11.5 12 L3.5 17.5 Z M12 6.5 L20 12 L12 17.5 Z"}},
    {LineGlyph::copy, {"R8.5 7.5 11 13 1.5 M15.5 3.5 L5.5 3.5 L4.5 4.5 L4.5 16.5"}},
    {LineGlyph::notes, {"M4 7 L20 7 M4 12 L20 12 M4 17 L14 17"}},
    {LineGlyph::eventBusy, {kCalendarFrame, "M9.5 12.5 L14.5 17.5 M14.5 12.5 L9.5 17.5"}},
    {LineGlyph::deleteSweep, {
        "M3 8 L10 8 M3 12.5 L8.5 12.5 M3 17 L7 17 M11.5 7 L21 7 M14.5 7 L14.5 4.5 L18 4.5 L18 7 M12.5 7 "
        "L13.3 19.5 L19.2 19.5 L20 7"}},
    {LineGlyph::taskAlt, {"E12 12 8.5 8.5 M8 12.2 L10.8 15 L16.2 9.4"}},
    {LineGlyph::restoreFromTrash, {"M4.5 9 L14 9 A9 9 10 10 90 -180 L7 19 M8 5.5 L4.5 9 L8 12.5"}},
    {LineGlyph::deleteForever, {kBin, "M9.8 10.5 L14.2 16 M14.2 10.5 L9.8 16"}},
    {LineGlyph::history, {"O4 4 16 16 200 -310 M2.6 7.6 L4.6 10.6 L7.6 8.8 M12 8 L12 12.5 L15 14.5"}},
    {LineGlyph::calendarCheck, {kCalendarFrame, "M8.5 15 L11 17.5 L15.5 13"}},
    {LineGlyph::merge, {"M12 3.5 L12 11 M8.5 7 L12 3.5 L15.5 7 M5.5 20.5 L5.5 17 L12 11 L18.5 17 L18.5 20.5"}},
    {LineGlyph::expandLess, {"M7 14.5 L12 9.5 L17 14.5"}},
    {LineGlyph::sort, {"M4 7 L20 7 M4 12 L15 12 M4 17 L10 17"}},
    {LineGlyph::searchOff, {"E10 10 5.5 5.5 M14 14 L19.5 19.5 M3.5 3.5 L20.5 20.5"}},
    {LineGlyph::filterOff, {"M4 5 L20 5 L14 12.5 L14 19 L10 17 L10 12.5 L4 5 M3.5 20.5 L20.5 3.5"}},
    {LineGlyph::newLabel, {"M13.5 17.5 L3.5 17.5 L3.5 6.5 L14 6.5 L18 10.5 M18.5 14 L18.5 21 M15 17.5 L22 17.5"}},
    {LineGlyph::television, {"R3 5.5 18 12.5 2 M8 21 L16 21 M9 2.5 L12 5.5 M15 2.5 L12 5.5"}},
    {LineGlyph::tune, {
        "M3.5 6 L13 6 M17 6 L20.5 6 E15 6 2 2 M3.5 12 L6 12 M10 12 L20.5 12 E8 12 2 2 M3.5 18 L11 18 "
        "M15 18 L20.5 18 E13 18 2 2"}},
    {LineGlyph::restart, {"O4.5 5 15 15 110 290 M7 3 L9.4 5.4 L7 7.8"}},
    {LineGlyph::timeline, {"M5 16 L10 9 L15 14 L20 7 F E10 9 2.2 2.2 E15 14 2.2 2.2"}},
    {LineGlyph::newFolder, {
        "M3.5 18.5 L3.5 5.5 L9.5 5.5 L11.5 8 L20.5 8 L20.5 18.5 Z M12 10.5 L12 16 M9.25 13.25 "
        "L14.75 13.25"}},
    {LineGlyph::accountTree, {
        "R3.5 4 6 5 0 R14.5 9.5 6 4.5 0 R14.5 16 6 4.5 0 M6.5 9 L6.5 18.25 L14.5 18.25 M6.5 11.75 "
        "L14.5 11.75"}},
    {LineGlyph::arrowDown, {"M12 5 L12 19 M6.5 13.5 L12 19 L17.5 13.5"}},
    {LineGlyph::receipt, {
        "M5.5 3.5 L18.5 3.5 L18.5 20.5 L16 19 L13.5 20.5 L10.5 19 L8 20.5 L5.5 19 Z M8.5 8 L15.5 8 "
        "M8.5 11.5 L15.5 11.5 M8.5 15 L12.5 15"}},
    {LineGlyph::payments, {"R3 6.5 18 11 1.5 E12 12 2.5 2.5 M6 9.5 L6 14.5 M18 9.5 L18 14.5"}},
    {LineGlyph::event, {kCalendarFrame, "R13.5 14 3.5 3.5 0"}},
    {LineGlyph::schedule, {"E12 12 8.5 8.5 M12 7 L12 12 L15.5 14"}},
    {LineGlyph::dateRange, {kCalendarFrame, "M7.5 14 L16.5 14 M7.5 17 L12.5 17"}},
    {LineGlyph::remove, {"M5 12 L19 12"}},
    {LineGlyph::save, {"M4 4 L16.5 4 L20 7.5 L20 20 L4 20 Z M8 4 L8 9 L15 9 L15 4 R7.5 13.5 9 6.5 0"}},
    {LineGlyph::shield, {
        "M12 3.5 L19.5 6.5 L19.5 11.5 C19.5 16 16.5 19.2 12 21 C7.5 19.2 4.5 16 4.5 11.5 L4.5 6.5 Z "
        "M8.5 12 L11 14.5 L15.5 9.5"}},
    {LineGlyph::cloud, {kCloud}},
    {LineGlyph::cloudOff, {kCloud, "M3.5 3.5 L20.5 20.5"}},
    {LineGlyph::cloudUpload, {kCloud, "M12.25 17 L12.25 10.5 M9.75 13 L12.25 10.5 L14.75 13"}},
    // A turning arrow inside the cloud.
    {LineGlyph::cloudSync, {kCloud, "O9.25 10.5 6 6 120 270 M9.6 10.2 L10.9 11.4 L9.6 12.8"}},
    // The table views and the table editor dialog.
    {LineGlyph::tableGrid, {"R3 4 18 16 2 M3 10 L21 10 M3 15 L21 15 M10 10 L10 20"}},
    {LineGlyph::error, {"E12 12 9 9 M12 7.5 L12 13 B E12 16.5 0.6 0.6"}},
    {LineGlyph::moreVertical, {"F E12 5.5 2 2 E12 12 2 2 E12 18.5 2 2"}},
    {LineGlyph::addRow, {"R3 4 18 10 0 M3 9 L21 9 M9 19 L15 19 M12 16 L12 22"}},
    {LineGlyph::removeRow, {"R3 4 18 10 0 M3 9 L21 9 M9 19 L15 19"}},
    {LineGlyph::addColumn, {"R3 3 10 18 0 M8 3 L8 21 M16 12 L22 12 M19 9 L19 15"}},
    {LineGlyph::removeColumn, {"R3 3 10 18 0 M8 3 L8 21 M16 12 L22 12"}},
    {LineGlyph::cellEdit, {"M4 20 L5 15 L16 4 L20 8 L9 19 Z"}},
    {LineGlyph::cellCopy, {"R8 8 12 13 1.5 M16 5 L16 3 L4 3 L4 17 L6 17"}},
    {LineGlyph::retry, {"O4 4 16 16 60 270 M15 3 L18.5 5.5 L15.5 9"}},
    {LineGlyph::cellClose, {"M6 6 L18 18 M18 6 L6 18"}},
    {LineGlyph::boxTicked, {"R4 4 16 16 2 M8 12 L11 15 L16.5 9"}},
    {LineGlyph::boxEmpty, {"R4 4 16 16 2"}},
    {LineGlyph::numberedList, {
        "T1 2 7 8 6 n 1 M10 6 L20 6 T1 8 7 8 6 n 2 M10 12 L20 12 T1 14 7 8 6 n 3 M10 18 L20 18"}},
    // The document editor's formatting tools.
    {LineGlyph::undo, {"M5 10 L15 10 C21 10 21 19 15 19 L9 19 M9 6 L5 10 L9 14"}},
    {LineGlyph::redo, {"M19 10 L9 10 C3 10 3 19 9 19 L15 19 M15 6 L19 10 L15 14"}},
    {LineGlyph::outdent, {kIndentedLines, "M8 9 L5 12 L8 15"}},
    {LineGlyph::indent, {kIndentedLines, "M4 9 L7 12 L4 15"}},
    {LineGlyph::todo, {"R4.5 4.5 15 15 2 M8 12.5 L11 15.5 L16.5 9"}},
    {LineGlyph::insertTable, {"R3.5 4.5 17 15 1.5 M3.5 9.5 L20.5 9.5 M3.5 14.5 L20.5 14.5 M12 4.5 L12 19.5"}},
    {LineGlyph::newline, {"M19 5 L19 14 L6 14 M10 10 L6 14 L10 18"}},
    {LineGlyph::bold, {"T2 1 20 20 17 b B"}},
    {LineGlyph::italic, {"T2 1 20 20 17 i I"}},
    {LineGlyph::underline, {"T2 -0.5 20 20 17 n U M6 21 L18 21"}},
    {LineGlyph::strikeThrough, {"T2 1 20 20 17 n S M4 12 L20 12"}},
    {LineGlyph::clearFormat, {"T2 1 20 20 17 n T M5 4 L19 20"}},
    {LineGlyph::bulletedList, {"W3 P5 6 P5 12 P5 18 W1.8 M9 6 L20 6 M9 12 L20 12 M9 18 L20 18"}},
    {LineGlyph::textFormat, {"T2 -1 20 20 17 n A M5 21 L19 21"}},
    {LineGlyph::alignLeft, {"M4 5 L20 5 M4 10 L14 10 M4 14 L20 14 M4 19 L14 19"}},
    {LineGlyph::openInNew, {
        "M11 4.5 L4.5 4.5 L4.5 19.5 L19.5 19.5 L19.5 13 M11 13 L19.5 4.5 M14 4.5 L19.5 4.5 L19.5 10"}},
    {LineGlyph::page, {"M14 3.5 L6 3.5 L6 20.5 L18 20.5 L18 7.5 L14 3.5 L14 7.5 L18 7.5"}},
    {LineGlyph::stream, {"M4 6 L20 6 M4 12 L20 12 M4 18 L20 18"}},
    {LineGlyph::moreTools, {"W3 P6 12 P12 12 P18 12"}},
};

} // namespace

// Hands out the one table by reference, so a lookup copies nothing and a reference to a row stays
// valid while the program runs. The vector is filled during static initialisation, so call this
// only after that, not from the initialiser of a global in another source file. The strings are
// checked for form only as they are drawn: if "M5 12 L19 12" lost its last number, drawing would
// throw for a lacking number, and if it lost the 12 after M5, the painter would meet "L19" where a
// number belongs and throw for a bad one.
const std::vector<LineGlyphSource> &lineGlyphTable() { return kGlyphs; }

} // namespace orvel
