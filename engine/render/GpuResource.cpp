/*
 * Passes a destroyed resource's GPU names to the device's delete queue.
 */
#include "engine/render/GpuResource.h"

#include "engine/render/gl/GlDevice.h"

namespace wb {

GpuResource::~GpuResource() {
    if (Created()) {
        GlDevice::QueueDelete(*this);
    }
}

}  // namespace wb
