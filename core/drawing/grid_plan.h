// SPDX-License-Identifier: GPL-3.0-or-later
// Where the balls of a grid array go, worked out once per pin list.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

struct GridPlan {
    std::vector<std::string> Rows;  // display order
    int Columns = 0;
    struct Place {
        int Pin, Row, Column;  // list index, row index, column index from 0
    };
    std::vector<Place> Places;  // every pin whose designator is a grid position, in list order
};

}  // namespace vantrel
