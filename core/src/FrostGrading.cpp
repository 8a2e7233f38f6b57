/*
 * Turns a measured tetta into a frost grade, or into a cycle count interpolated between two
 * grades, by reading one row of FrostTable that GradeRow picks from the geometry and concrete
 * kinds. ScanRow does the work for both FrostGrade and FrostCycles, which differ only in the
 * Lookup they pass. On the cycle path ScanRow hands the matched column's bounds to
 * InterpolateCycles. Each function answers -1 when there is no row, no matching column or no
 * usable count.
 */
#include "core/FrostGrading.h"

#include <cmath>
#include <limits>

namespace zemvalkorta {

namespace {

// Column j is enclosed by boundaries j and j + 1; the last column is the one
// whose following boundary closes the row.
constexpr int LastScannedColumn = FrostBoundaryCount - 3;

enum class Lookup { Grade, Cycles };

int ScanRow(std::int32_t geometryKind, std::int32_t concreteKind, double tetta, Lookup lookup) {
    // NaN, infinite and negative tetta values have no grade.
    if (!std::isfinite(tetta) || tetta < 0.0) return -1;
    // Boundaries are compared with tetta scaled by 1000: a tetta of 0.0025 is looked up as 2.5.
    const double x = tetta * 1000.0;
    const int row = GradeRow(geometryKind, concreteKind);
    if (row < 0) return -1;
    const FrostRow& bounds = FrostTable[static_cast<std::size_t>(row)];
    // Column j lies between bounds[j] above and bounds[j + 1] below, and x falls in it when lower
    // < x <= upper. Stopping at LastScannedColumn keeps bounds[j + 2] inside the row.
    for (int j = 0; j <= LastScannedColumn; ++j) {
        const double upper = bounds[j];
        const double lower = bounds[j + 1];
        const double next = bounds[j + 2];
        if (upper == FrostNoBoundary) continue;
        const int grade = FrostGrades[j];
        const int higherGrade = FrostGrades[j + 1];
        // In the row's last column both ends count. An x below its lower bound takes FrostGrades[j
        // + 1], and an x above its upper bound matches nothing.
        if (next == FrostRowEnd) {
            if (lower <= x && x <= upper)
                return lookup == Lookup::Grade ? grade : InterpolateCycles(grade, higherGrade, lower, upper, x);
            if (x < lower) return higherGrade;
            return -1;
        }
        // The open top column has nothing to interpolate toward.
        if (lookup == Lookup::Cycles && upper == FrostNoUpperLimit && x > lower) return grade;
        if (lower < x && x <= upper)
            return lookup == Lookup::Grade ? grade : InterpolateCycles(grade, higherGrade, lower, upper, x);
    }
    return -1;
}

}  // namespace

// There are seven rows. Geometry 0 maps concrete kinds 0 to 2 to rows 0 to 2, geometry 1 maps
// kinds 0 and 1 to rows 3 and 4, and geometry 2 maps them to rows 5 and 6: geometry 2 with
// concrete 1 gives row 6.
int GradeRow(std::int32_t geometryKind, std::int32_t concreteKind) {
    switch (geometryKind) {
        case 0:
            if (concreteKind >= 0 && concreteKind <= 2) return concreteKind;
            return -1;
        case 1:
            if (concreteKind == 0 || concreteKind == 1) return 3 + concreteKind;
            return -1;
        case 2:
            if (concreteKind == 0 || concreteKind == 1) return 5 + concreteKind;
            return -1;
        default:
            return -1;
    }
}

int FrostGrade(std::int32_t geometryKind, std::int32_t concreteKind, double tetta) {
    return ScanRow(geometryKind, concreteKind, tetta, Lookup::Grade);
}

int FrostCycles(std::int32_t geometryKind, std::int32_t concreteKind, double tetta) {
    return ScanRow(geometryKind, concreteKind, tetta, Lookup::Cycles);
}

// The count runs linearly from gradeB at lower to gradeA at upper, truncated toward zero. With
// gradeA 100, gradeB 200, lower 20, upper 70 and x 30, the slope is 50 / -100 = -0.5, steps =
// trunc(10 / -0.5) = -20, and the result is 180.
int InterpolateCycles(int gradeA, int gradeB, double lower, double upper, double x) {
    if (gradeA == gradeB) return -1;
    const double slope = (upper - lower) / (gradeA - gradeB);
    // A zero or NaN slope gives no count.
    if (!(std::fabs(slope) > 0.0)) return -1;
    const double steps = std::trunc((x - lower) / slope);
    // Outside the int range (a caller's x far beyond the column) there is no count to give.
    constexpr int HalfIntRange = std::numeric_limits<int>::max() / 2;
    if (!(std::fabs(steps) < static_cast<double>(HalfIntRange))) return -1;
    const int cycles = static_cast<int>(steps) + gradeB;
    // A negative count is reported as no count.
    return cycles < 0 ? -1 : cycles;
}

}  // namespace zemvalkorta
