#pragma once
// Prints the rows of a song part the way the score view shows them, scaled to the page's width,
// with a page number under each page.
//
// UI thread only (Qt painting).

#include "composer/document/line_record.h"
#include "composer/editor/print_plan.h"
#include "composer/editor/row_table.h"

class QPrinter;

namespace qor {

struct ScoreToPrint {
    const LineRecord* lines = nullptr;  // the part's line records
    const score::RowTable* rows = nullptr;
    score::RowLayout layout;
};

// A printer for one print or preview starts from the program's set-up (printer, paper and
// orientation); nothing changes without one.
void StartFromSetup(QPrinter& printer, const QPrinter* setup);

// The plan for this printer's page (the footer's room taken off).
score::PrintPlan PlanScorePages(const ScoreToPrint& score, QPrinter& printer);

// Prints pages first..last (1-based, both included; 0 means from the first or to the last
// page). False when the printer could not start.
bool PrintScore(const ScoreToPrint& score, QPrinter& printer, int firstPage = 0, int lastPage = 0);

}  // namespace qor
