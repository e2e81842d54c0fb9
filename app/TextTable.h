// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

// A table of text cells: the System window's program, multisound and sound lists. The cells are
// not edited in place; a click on one is handed to onCellClicked.
class TextTable : public juce::Component, private juce::TableListBoxModel {
public:
    struct Column {
        juce::String title;
        int width;
        bool rightAligned = false;
    };

    explicit TextTable(const juce::String& name, std::vector<Column> columns);

    void setRows(std::vector<std::vector<std::string>> rows);
    const std::vector<std::vector<std::string>>& rows() const { return cells; }
    juce::String cell(int row, int column) const;

    void selectRow(int row); // -1 clears; tells onSelect
    int selectedRow() const { return table.getSelectedRow(); }
    std::function<void(int)> onSelect; // the row, or -1
    std::function<void(int row, int column)> onCellClicked; // both from 0

    juce::TableListBox& list() { return table; }
    void resized() override;
    // The keyboard focus's outline while the table has the keys (Tab, then the arrows).
    void paintOverChildren(juce::Graphics& g) override;
    void focusOfChildComponentChanged(FocusChangeType) override { repaint(); }

private:
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void cellClicked(int row, int columnId, const juce::MouseEvent& event) override;

    std::vector<Column> columnSpecs;
    std::vector<std::vector<std::string>> cells;
    juce::TableListBox table;
};
