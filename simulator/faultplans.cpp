/*
 * Keeps the planned faults and hands out one per request, a plan for the request's address before
 * the general one.
 */
#include "faultplans.h"

void FaultPlans::set(const Plan &plan)
{
    general = plan;
}

void FaultPlans::setFor(quint16 address, const Plan &plan)
{
    forAddress.insert(address, plan);
}

void FaultPlans::clear()
{
    general = {};
    forAddress.clear();
}

FaultPlans::Plan FaultPlans::take(quint16 address)
{
    auto planned = forAddress.find(address);
    if (planned != forAddress.end()) {
        const Plan current = *planned;
        // Only a positive count runs down: at 1 it reaches 0 and the plan goes; zero or negative
        // stays until replaced or cleared.
        if (planned->times > 0 && --planned->times == 0)
            forAddress.erase(planned);
        return current;
    }
    const Plan current = general;
    if (general.times > 0 && --general.times == 0)
        general = {};
    return current;
}

void FaultPlans::setStray(const QByteArray &bytes)
{
    strayBytes = bytes;
}

QByteArray FaultPlans::stray() const
{
    return strayBytes;
}
