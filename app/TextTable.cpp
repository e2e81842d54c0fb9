// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextTable.h"

#include "TabrelLookAndFeel.h"
#include "Utf8.h"

// Shows rows of strings in a JUCE table that fills the component. setRows() replaces the cells,
// the table then asks for them through the model methods, and selections and clicks go out through
// onSelect and onCellClicked. JUCE's column ids start at 1 here and the cells' columns at 0, so
// the model methods subtract 1.
TextTable::TextTable(const juce::String& name, std::vector<Column> columns)
    : columnSpecs(std::move(columns)), table(name, this)
{
    setName(name);
    // JUCE does not allow 0 as a column id.
    int id = 1;
    for (const auto& column : columnSpecs)
        table.getHeader().addColumn(column.title, id++, column.width, 30, -1, juce::TableHeaderComponent::notSortable);
    table.setRowHeight(20);
    table.setMultipleSelectionEnabled(false);
    table.setOutlineThickness(1);
    table.setColour(juce::ListBox::outlineColourId, kLightSkyBlue);
    table.setColour(juce::ListBox::backgroundColourId, juce::Colours::white);
    table.getHeader().setColour(juce::TableHeaderComponent::textColourId, juce::Colours::black);
    table.getHeader().setColour(juce::TableHeaderComponent::backgroundColourId, juce::Colour(0xFFE4E4E4));
    addAndMakeVisible(table);
}

void TextTable::setRows(std::vector<std::vector<std::string>> rows)
{
    // The cells are replaced first, because updateContent() asks getNumRows() for the new count.
    // Dropping an existing selection reports -1 through onSelect, and the repaint is needed when
    // the text changes but the row count does not.
    cells = std::move(rows);
    table.deselectAllRows();
    table.updateContent();
    table.repaint();
}

juce::String TextTable::cell(int row, int column) const
{
    // Negative values are ruled out before the casts, and the column is checked against its own
    // row, as rows may differ in length. Anything outside gives an empty string.
    if (row < 0 || static_cast<std::size_t>(row) >= cells.size() || column < 0
        || static_cast<std::size_t>(column) >= cells[static_cast<std::size_t>(row)].size())
        return {};
    return displayName(cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
}

void TextTable::selectRow(int row)
{
    if (row < 0)
        table.deselectAllRows();
    else
        table.selectRow(row);
}

void TextTable::resized()
{
    table.setBounds(getLocalBounds());
}

// Drawn over the children because the table covers the whole component and would hide an outline
// painted beneath it.
void TextTable::paintOverChildren(juce::Graphics& g)
{
    if (table.hasKeyboardFocus(true)) {
        g.setColour(juce::Colour(0xFF1E5AA8)); // the buttons' focus outline
        g.drawRect(getLocalBounds(), 2);
    }
}

int TextTable::getNumRows()
{
    return static_cast<int>(cells.size());
}

void TextTable::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll(kLightSkyBlue);
    else if (row % 2 == 1)
        g.fillAll(juce::Colour(0xFFF2F2F2));
    else
        g.fillAll(juce::Colours::white);
}

void TextTable::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    g.setColour(juce::Colours::black);
    g.setFont(13.0f);
    // With three columns, ids 1 to 3 look up specs 0 to 2; any other id falls back to left
    // alignment.
    const bool right = column >= 1 && static_cast<std::size_t>(column) <= columnSpecs.size()
                    && columnSpecs[static_cast<std::size_t>(column - 1)].rightAligned;
    // Leaves 4 pixels free on each side: a cell 100 wide gives its text 92.
    g.drawText(cell(row, column - 1), 4, 0, width - 8, height,
               right ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

// The row is -1 when nothing is selected any more, so onSelect must accept that.
void TextTable::selectedRowsChanged(int lastRowSelected)
{
    if (onSelect)
        onSelect(lastRowSelected);
}

void TextTable::cellClicked(int row, int columnId, const juce::MouseEvent&)
{
    if (onCellClicked)
        onCellClicked(row, columnId - 1);
}
