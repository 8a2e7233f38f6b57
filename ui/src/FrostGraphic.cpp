/*
 * Draws a measurement's curves on channel charts from series plans made by the Plan* functions:
 * each plan names a chart, series, graph type and colour role, and PointsOfPlan supplies its
 * points. Every public function clears the target charts first and keeps ChannelChartBatch objects
 * alive for the whole call, so clearing and drawing happen while those guards exist. Measurement
 * drawing routes each plan to the chart of its channel; the report functions put all plans on one
 * chart.
 */
#include "ui/FrostGraphic.h"

#include "core/FrostGraphicPoints.h"
#include "ui/ChannelChart.h"

namespace zemvalkorta {

namespace {

// A standard-role plan takes the standard colour; any other takes its channel's colour, indexed by
// the plan's channel number as it stands.
QColor ColourOf(const FrostSeriesPlan& plan, const GraphicColours& colours) {
    return plan.Colour == SeriesColourRole::Standard ? colours.Standard
                                                     : colours.Channels[static_cast<std::size_t>(plan.Channel)];
}

void DrawPlans(ChannelChart& chart, const TMeasureResult& measure, const FrostSeriesPlanList& plans,
               const GraphicColours& colours) {
    const ChannelChartBatch batch(&chart);
    for (const FrostSeriesPlan& plan : plans)
        chart.ShowPoints(plan.Series, plan.GraphType, PointsOfPlan(measure, plan), ColourOf(plan, colours));
}

}  // namespace

// Null entries in charts are allowed: such a channel is neither cleared nor drawn, and its plans
// are skipped.
void DrawMeasureGraphics(const std::array<ChannelChart*, ChannelCount>& charts, const TMeasureResult& measure,
                         int graphType, bool showStandard, const GraphicColours& colours) {
    // One guard per chart covers both the clearing loop and the drawing loop below.
    const ChannelChartBatch first(charts[0]), second(charts[1]), third(charts[2]);
    for (ChannelChart* chart : charts)
        if (chart) chart->ClearGraphics();
    for (const FrostSeriesPlan& plan : PlanChannelGraphics(measure, graphType, showStandard)) {
        // Plan channel numbers index the array directly, the same index ColourOf uses for the
        // channel colours.
        ChannelChart* chart = charts[static_cast<std::size_t>(plan.Channel)];
        if (chart) chart->ShowPoints(plan.Series, plan.GraphType, PointsOfPlan(measure, plan), ColourOf(plan, colours));
    }
}

void DrawReportDifferenceGraphic(ChannelChart& reportChart, const TMeasureResult& measure,
                                 const GraphicColours& colours) {
    const ChannelChartBatch batch(&reportChart);
    reportChart.ClearGraphics();
    DrawPlans(reportChart, measure, PlanReportDifferenceGraphic(measure), colours);
}

// Returns false when the measurement gives no standard plans; the chart is cleared either way.
bool DrawReportStandardGraphic(ChannelChart& reportChart, const TMeasureResult& measure,
                               const GraphicColours& colours) {
    const ChannelChartBatch batch(&reportChart);
    reportChart.ClearGraphics();
    const FrostSeriesPlanList plans = PlanReportStandardGraphic(measure);
    DrawPlans(reportChart, measure, plans, colours);
    return !plans.empty();
}

}  // namespace zemvalkorta
