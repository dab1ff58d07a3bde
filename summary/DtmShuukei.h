#pragma once
// The summary data module: the annual summary, the budget and the graph work tables.
#include "data/DtmMobu.h"

class TDtmShuukei {
public:
    explicit TDtmShuukei(TDtmMobu &mobu) : m_mobu(mobu) {}
    // Run at program start and whenever the settings page is left.
    void start() {}
    TDtmMobu &mobu() { return m_mobu; }

private:
    TDtmMobu &m_mobu;
};
