#pragma once

// Which column a grid search starts in: the last searched, the selected, or the first.
enum TFindColumnType { fcLast, fcSelected, fcFirst };
