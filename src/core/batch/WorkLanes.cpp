// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/WorkLanes.h"

#include <algorithm>
#include <numeric>

namespace {

// Batches of more files are left longest first: there every pair would take long to look
// at, and longest first already ends close to the best.
constexpr qsizetype kMostFilesToTrade = 256;
constexpr int kMostTrades = 1000;

struct Lanes {
    QList<int> laneOf;   // per file
    QList<qint64> load;  // per lane
};

// Tries every move of one file out of the busiest lane, and every trade of one of its files
// for a lighter one of another lane; makes the change that leaves the two lanes' longer one
// shortest, if that is shorter than the busiest lane now. False when nothing helps.
bool tradeOnce(const QList<qint64>& weights, Lanes& lanes) {
    const auto busiest = static_cast<int>(std::max_element(lanes.load.cbegin(), lanes.load.cend()) -
                                          lanes.load.cbegin());
    const qint64 top = lanes.load[busiest];
    qint64 best = top;
    qsizetype bestFile = -1;
    qsizetype bestOther = -1;  // the file traded back, or -1 for a move
    int bestLane = -1;
    const auto files = weights.size();
    for (qsizetype f = 0; f < files; ++f) {
        if (lanes.laneOf[f] != busiest) {
            continue;
        }
        for (int lane = 0; lane < lanes.load.size(); ++lane) {
            if (lane == busiest) {
                continue;
            }
            const qint64 moved = std::max(top - weights[f], lanes.load[lane] + weights[f]);
            if (moved < best) {
                best = moved;
                bestFile = f;
                bestOther = -1;
                bestLane = lane;
            }
        }
        for (qsizetype g = 0; g < files; ++g) {
            const int lane = lanes.laneOf[g];
            if (lane == busiest || weights[g] >= weights[f]) {
                continue;
            }
            const qint64 difference = weights[f] - weights[g];
            const qint64 traded = std::max(top - difference, lanes.load[lane] + difference);
            if (traded < best) {
                best = traded;
                bestFile = f;
                bestOther = g;
                bestLane = lane;
            }
        }
    }
    if (bestFile < 0) {
        return false;
    }
    lanes.laneOf[bestFile] = bestLane;
    lanes.load[busiest] -= weights[bestFile];
    lanes.load[bestLane] += weights[bestFile];
    if (bestOther >= 0) {
        lanes.laneOf[bestOther] = busiest;
        lanes.load[bestLane] -= weights[bestOther];
        lanes.load[busiest] += weights[bestOther];
    }
    return true;
}

}  // namespace

QList<qsizetype> balancedStartOrder(const QList<qint64>& givenWeights, int jobs) {
    QList<qint64> weights(givenWeights);
    for (qint64& weight : weights) {
        weight = std::max<qint64>(0, weight);  // no file takes less than no time
    }
    const qsizetype files = weights.size();
    QList<qsizetype> heaviestFirst(files);
    std::iota(heaviestFirst.begin(), heaviestFirst.end(), qsizetype{0});
    if (jobs <= 1) {
        return heaviestFirst;  // one converter: the list order
    }
    std::stable_sort(heaviestFirst.begin(), heaviestFirst.end(),
                     [&weights](qsizetype a, qsizetype b) { return weights[a] > weights[b]; });
    if (files <= 1) {
        return heaviestFirst;
    }

    Lanes lanes;
    lanes.laneOf.resize(files);
    lanes.load = QList<qint64>(std::min<qsizetype>(jobs, files), 0);
    for (const qsizetype f : std::as_const(heaviestFirst)) {
        const auto lane = static_cast<int>(
            std::min_element(lanes.load.cbegin(), lanes.load.cend()) - lanes.load.cbegin());
        lanes.laneOf[f] = lane;
        lanes.load[lane] += weights[f];
    }
    if (files <= kMostFilesToTrade) {
        for (int trade = 0; trade < kMostTrades && tradeOnce(weights, lanes); ++trade) {
        }
    }

    // Within a lane the heaviest first; the queue follows the planned start times.
    QList<qint64> start(files, 0);
    QList<qint64> laneTime(lanes.load.size(), 0);
    for (const qsizetype f : std::as_const(heaviestFirst)) {
        start[f] = laneTime[lanes.laneOf[f]];
        laneTime[lanes.laneOf[f]] += weights[f];
    }
    QList<qsizetype> order = heaviestFirst;
    std::stable_sort(order.begin(), order.end(),
                     [&start](qsizetype a, qsizetype b) { return start[a] < start[b]; });
    return order;
}
