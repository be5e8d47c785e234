#pragma once

#include "platform/scene/Vector.h"

namespace engine {

// Pointer events, in canvas units. A component receives them by implementing the handler;
// an event goes to the nearest object, from the hit one upwards, that has a handler.
struct PointerEventData {
    Vec2 position;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& p_event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& p_event) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& p_event) = 0;
};

} // namespace engine
