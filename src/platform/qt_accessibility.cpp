// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/desktop.h"

namespace platform {

namespace {

class ItemInterface;

// A described window: what it last said of its items, and the accessible
// object of each item (owned by Qt's cache, deleted with the window).
struct Described {
    // The widget's address is also the key in DescribedWindows; neither it nor events is owned
    // here.
    QWidget* widget = nullptr;
    WindowEvents* events = nullptr;
    std::vector<AccessibleItem> items;
    bool asked = false; // items holds what the window said since its last change
    // Index into items of the item with the keyboard, -1 for none. It is set by WindowItemsChanged
    // and may lie outside items, so readers check it.
    int focus = -1;
    // Runs parallel to ids: entry i of both belongs to items[i]. Ask keeps the three the same
    // length.
    std::vector<ItemInterface*> interfaces;
    std::vector<QAccessible::Id> ids;
};

// Item and window interfaces keep a reference to their Described, so it is allocated on its own
// and stays at one address when the map grows.
std::unordered_map<const QObject*, std::unique_ptr<Described>>& DescribedWindows()
{
    static std::unordered_map<const QObject*, std::unique_ptr<Described>> windows;
    return windows;
}

// Null means that DescribeWindow was not called for the object, or that the object has been
// forgotten since.
Described* DescribedOf(const QObject* object)
{
    const auto found = DescribedWindows().find(object);
    return found == DescribedWindows().end() ? nullptr : found->second.get();
}

void Ask(Described& window);

// The one way to read the items: the window is asked at the first read after a change, and later
// reads use the stored list. The reference is overwritten by the next Ask, so don't keep it across
// one.
const std::vector<AccessibleItem>& ItemsOf(Described& window)
{
    if (!window.asked) Ask(window);
    return window.items;
}

bool IsCell(const AccessibleItem& item)
{
    return item.role == AccessibleRole::Cell;
}

// The items directly on the window: all but the cells, which belong to the
// table before them.
std::vector<int> TopItems(Described& window)
{
    // For Button, Table, Cell, Cell, Button this gives 0, 1, 4: positions in items, not child
    // numbers.
    std::vector<int> top;
    const auto& items = ItemsOf(window);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (!IsCell(items[i])) top.push_back(i);
    }
    return top;
}

// The cells of a table are the unbroken run right after it. With Button, Table, Cell, Cell,
// Button, table 1 has the cells 2 and 3, and the button at 4 ends the run.
std::vector<int> CellsOf(Described& window, int table)
{
    std::vector<int> cells;
    const auto& items = ItemsOf(window);
    for (int i = table + 1; i < static_cast<int>(items.size()) && IsCell(items[i]); ++i) cells.push_back(i);
    return cells;
}

// Walks back to the nearest item that is not a cell: in the same list cell 3 passes 2 and stops at
// 1. If no such item comes before it the result is -1, which callers must check.
int TableOf(Described& window, int cell)
{
    const auto& items = ItemsOf(window);
    int i = cell;
    while (i >= 0 && IsCell(items[i])) --i;
    return i;
}

QAccessibleInterface* InterfaceOf(Described& window, int index);

// One item of a described window.
class ItemInterface : public QAccessibleInterface,
                      public QAccessibleTableInterface,
                      public QAccessibleTableCellInterface {
public:
    // Only the position is stored, not the item: after a refresh the same object speaks for
    // whatever item now stands at that index.
    ItemInterface(Described& window, int index) : window_(window), index_(index) { }

    bool isValid() const override { return index_ < static_cast<int>(ItemsOf(window_).size()); }
    // Items are drawn by the window and have no QObject of their own; events about them are
    // therefore sent with the interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_.widget->windowHandle(); }

    QAccessibleInterface* parent() const override
    {
        // Must mirror child(): a cell hangs under its table, everything else under the window. A
        // cell with no table before it falls back to the window.
        if (IsCell(Item())) {
            const int table = TableOf(window_, index_);
            if (table >= 0) return InterfaceOf(window_, table);
        }
        return QAccessible::queryAccessibleInterface(window_.widget);
    }
    int childCount() const override { return Item().role == AccessibleRole::Table ? Cells().size() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<int> cells = Cells();
        // The index counts cells within this table and is turned into a position in items; for an
        // item that is not a table the list is empty and the answer null.
        return index >= 0 && index < static_cast<int>(cells.size()) ? InterfaceOf(window_, cells[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<int> cells = Cells();
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            // Comparing pointers works because each item keeps one interface, made in Ask, for as
            // long as its index exists.
            if (InterfaceOf(window_, cells[i]) == child) return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Coordinates are global, as rect() gives them.
        for (int cell : Cells()) {
            QAccessibleInterface* iface = InterfaceOf(window_, cell);
            if (iface->rect().contains(x, y)) return iface;
        }
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return Item().name;
        case QAccessible::Description: return Item().description;
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    // Items carry their rectangle in the widget's coordinates, while Qt expects screen
    // coordinates; only the corner is mapped, the size stays.
    QRect rect() const override
    {
        const QRect r = Item().rect;
        return {window_.widget->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override
    {
        switch (Item().role) {
        case AccessibleRole::Button: return QAccessible::Button;
        case AccessibleRole::Table: return QAccessible::Table;
        case AccessibleRole::Cell: return QAccessible::Cell;
        case AccessibleRole::Text: return QAccessible::StaticText;
        }
        return QAccessible::NoRole;
    }
    QAccessible::State state() const override { return StateOf(Item(), index_ == window_.focus); }

    // The casts to the exact base matter: each base of this class sits at its own address, and the
    // caller turns the void pointer straight back into that type. Null tells Qt that the item
    // lacks the interface, so a button is not taken for a table although the class implements
    // both.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface && Item().role == AccessibleRole::Table) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        if (type == QAccessible::TableCellInterface && IsCell(Item())) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return nullptr;
    }

    // Static, and fed with the item and its focus, so that WindowItemsChanged can also work out
    // the state of an item from the list before the change.
    static QAccessible::State StateOf(const AccessibleItem& item, bool focused)
    {
        QAccessible::State state;
        state.disabled = !item.enabled;
        state.focusable = item.enabled && (item.role == AccessibleRole::Button || item.role == AccessibleRole::Cell);
        state.focused = focused;
        state.checkable = item.checkable;
        // One flag, pressed, feeds two states: on a checkable item it means checked, on any other
        // it means held down. An item never reports both.
        state.checked = item.checkable && item.pressed;
        state.pressed = !item.checkable && item.pressed;
        state.selectable = item.role == AccessibleRole::Cell;
        // Selection follows the keyboard: the focused cell is the selected one, here as in
        // selectedCells and isSelected.
        state.selected = item.role == AccessibleRole::Cell && focused;
        state.readOnly = item.role == AccessibleRole::Text;
        return state;
    }

    // QAccessibleTableInterface, for the table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Searches by the row and column the window gave, not by order, so a table may leave
        // positions empty; those give null.
        for (int cell : Cells()) {
            const AccessibleItem& item = ItemsOf(window_)[cell];
            if (item.row == row && item.column == column) return InterfaceOf(window_, cell);
        }
        return nullptr;
    }
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> selected;
        for (int cell : Cells()) {
            // Holds one cell at most, and none when the focus is on another item or outside this
            // table.
            if (cell == window_.focus) selected.append(InterfaceOf(window_, cell));
        }
        return selected;
    }
    // Columns count from 0 in the interface and from 1 in the spoken text: column 0 reads "column
    // 1".
    QString columnDescription(int column) const override { return QStringLiteral("column %1").arg(column + 1); }
    QString rowDescription(int row) const override { return QStringLiteral("row %1").arg(row + 1); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Extent(&AccessibleItem::column); }
    int rowCount() const override { return Extent(&AccessibleItem::row); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // Selection can't be changed through this interface; false reports that nothing was done.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { }

    // QAccessibleTableCellInterface, for a cell.
    bool isSelected() const override { return index_ == window_.focus; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return Item().column; }
    int rowIndex() const override { return Item().row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override
    {
        // TableOf gives -1 for a cell that no other item precedes.
        const int table = TableOf(window_, index_);
        return table >= 0 ? InterfaceOf(window_, table) : nullptr;
    }

private:
    const AccessibleItem& Item() const
    {
        // Stands in when the index is past the end, so that the accessors can return a default
        // item instead of reading outside the list.
        static const AccessibleItem none;
        const auto& items = ItemsOf(window_);
        return index_ < static_cast<int>(items.size()) ? items[index_] : none;
    }
    std::vector<int> Cells() const
    {
        return Item().role == AccessibleRole::Table ? CellsOf(window_, index_) : std::vector<int>{};
    }
    // The size of the grid is derived from its cells: the largest row or column number plus one.
    // If the highest column is 6 the count is 7; without cells it is 0.
    int Extent(int AccessibleItem::*field) const
    {
        int extent = 0;
        for (int cell : Cells()) extent = std::max(extent, ItemsOf(window_)[cell].*field + 1);
        return extent;
    }

    Described& window_;
    int index_;
};

QAccessibleInterface* InterfaceOf(Described& window, int index)
{
    // Called for its effect: the refresh may add or drop interfaces, so it has to come before the
    // bounds check. An index of -1, as for no focus, gives null.
    ItemsOf(window);
    return index >= 0 && index < static_cast<int>(window.interfaces.size()) ? window.interfaces[index] : nullptr;
}

// Asks the window for its items, and makes or drops the accessible objects
// so that there is one for each.
void Ask(Described& window)
{
    // Set before the window is asked: should the call lead back to ItemsOf, that gets the stored
    // list instead of asking again without end.
    window.asked = true;
    std::vector<AccessibleItem> items;
    Dispatch([&] { items = window.events->AccessibleItems(); });
    window.items = std::move(items);
    while (window.interfaces.size() < window.items.size()) {
        // Existing objects are reused for the same index, so only the surplus is made. Going from
        // 3 items to 5 adds the objects 3 and 4. Registering gives each to Qt's cache, which owns
        // it from then on.
        auto* iface = new ItemInterface(window, static_cast<int>(window.interfaces.size()));
        window.interfaces.push_back(iface);
        window.ids.push_back(QAccessible::registerAccessibleInterface(iface));
    }
    // Drops from the end, so the objects left keep the right index. Deletion goes through the id,
    // because the cache owns the object; the pointer is removed first and not used again.
    while (window.interfaces.size() > window.items.size()) {
        window.interfaces.pop_back();
        QAccessible::deleteAccessibleInterface(window.ids.back());
        window.ids.pop_back();
    }
}

// The window itself: its items are its children.
class WindowInterface : public QAccessibleWidget {
public:
    WindowInterface(QWidget* widget, Described& window)
        : QAccessibleWidget(widget, QAccessible::Window), window_(window)
    { }

    int childCount() const override { return static_cast<int>(TopItems(window_).size()); }
    QAccessibleInterface* child(int index) const override
    {
        // Child numbers count the top items only, so they differ from positions in items once a
        // table has cells: with Table, Cell, Cell, Button, child 1 is item 3.
        const std::vector<int> top = TopItems(window_);
        return index >= 0 && index < static_cast<int>(top.size()) ? InterfaceOf(window_, top[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<int> top = TopItems(window_);
        for (int i = 0; i < static_cast<int>(top.size()); ++i) {
            if (InterfaceOf(window_, top[i]) == child) return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int index : TopItems(window_)) {
            QAccessibleInterface* iface = InterfaceOf(window_, index);
            if (!iface->rect().contains(x, y)) continue;
            // A table passes the point on to its cells and answers itself only when none contains
            // it. Cells are reached only through their table, so one drawn outside its table's
            // rectangle isn't found.
            if (QAccessibleInterface* inner = iface->childAt(x, y)) return inner;
            return iface;
        }
        return nullptr;
    }
    // The focused item itself, which may be a cell and so not a direct child.
    QAccessibleInterface* focusChild() const override { return InterfaceOf(window_, window_.focus); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QString name;
            Dispatch([&] { name = window_.events->AccessibleName(); });
            // An empty name falls back to what Qt derives from the widget, as do all other kinds
            // of text.
            if (!name.isEmpty()) return name;
        }
        return QAccessibleWidget::text(t);
    }

private:
    Described& window_;
};

// Qt calls this for objects of every kind; null leaves an object that isn't described to Qt's
// other factories.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (Described* window = DescribedOf(object)) return new WindowInterface(window->widget, *window);
    return nullptr;
}

void Forget(const QObject* widget)
{
    const auto found = DescribedWindows().find(widget);
    if (found == DescribedWindows().end()) return;
    // The items go first, because they hold a reference to the Described that the erase destroys.
    for (QAccessible::Id id : found->second->ids) QAccessible::deleteAccessibleInterface(id);
    DescribedWindows().erase(found);
}

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(Factory);
}

void DescribeWindow(QWidget* widget, WindowEvents* events)
{
    // A window without events has nobody to ask; it stays undescribed and keeps Qt's usual
    // accessible object.
    if (!events) return;
    auto window = std::make_unique<Described>();
    window->widget = widget;
    window->events = events;
    DescribedWindows()[widget] = std::move(window);
    // The pointer serves only as the key in Forget, so it is never followed while the widget is
    // being destroyed.
    QObject::connect(widget, &QObject::destroyed, [widget] { Forget(widget); });
}

void WindowItemsChanged(QWidget* widget, int focus_item)
{
    Described* window = DescribedOf(widget);
    if (!window) return;
    const int old_focus = window->focus;
    // Stored before any early return, so a reader that starts later finds the right focus.
    window->focus = focus_item;
    if (!QAccessible::isActive()) {
        // Marks the list as stale; it is fetched when something next reads it.
        window->asked = false;
        return;
    }
    // A copy, since Ask overwrites the items. If the list was stale there is nothing to compare
    // with, so no changes are reported, though a moved focus still is.
    const std::vector<AccessibleItem> before = window->asked ? window->items : std::vector<AccessibleItem>{};
    const bool had = window->asked;
    Ask(*window);
    const std::vector<AccessibleItem>& after = window->items;
    // With another number of items, old and new indices no longer match, so the window reports one
    // reorder instead of comparing item by item.
    if (had && before.size() != after.size()) {
        QAccessibleEvent reorder(widget, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    } else if (had) {
        for (std::size_t i = 0; i < after.size(); ++i) {
            QAccessibleInterface* iface = window->interfaces[i];
            if (before[i].name != after[i].name) {
                QAccessibleEvent event(iface, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
            if (before[i].description != after[i].description) {
                QAccessibleEvent event(iface, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&event);
            }
            const int index = static_cast<int>(i);
            // Each state uses the focus of its own time, but only disabled, checked and pressed
            // are compared: a moved focus has its own event below.
            const QAccessible::State was = ItemInterface::StateOf(before[i], index == old_focus);
            const QAccessible::State is = ItemInterface::StateOf(after[i], index == focus_item);
            // In a state change event the set bits name what changed, not the new values; the
            // reader fetches those from the interface.
            QAccessible::State changed;
            changed.disabled = was.disabled != is.disabled;
            changed.checked = was.checked != is.checked;
            changed.pressed = was.pressed != is.pressed;
            if (changed.disabled || changed.checked || changed.pressed) {
                QAccessibleStateChangeEvent event(iface, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    // Comes after the refresh, so the interface of a newly added item already exists, and after
    // the item events. Nothing is sent when the focus stays or leaves all items.
    if (focus_item != old_focus && focus_item >= 0 && focus_item < static_cast<int>(after.size())) {
        QAccessibleEvent focus(window->interfaces[focus_item], QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void AnnounceInsertedText(QObject* text_widget, int position, const QString& text)
{
    // Without a listening reader, or without text, no event is built.
    if (!QAccessible::isActive() || text.isEmpty()) return;
    QAccessibleTextInsertEvent event(text_widget, position, text);
    QAccessible::updateAccessibility(&event);
}

void QuietTextChanges(QObject* text_widget)
{
    auto* edit = qobject_cast<QTextEdit*>(text_widget);
    if (!edit) return;
    // The text edit's control reports every change of its document; the
    // console tells what it types itself.
    for (QObject* child : edit->children()) {
        // The control is a private class of Qt, so it can be recognised only by its class name.
        // Just its link to contentsChange is cut; the document's other listeners stay connected.
        if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0) {
            QObject::disconnect(edit->document(), &QTextDocument::contentsChange, child, nullptr);
        }
    }
}

} // namespace platform
