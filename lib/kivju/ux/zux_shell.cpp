/*
 * Forwards engine requests to the bridge that zuxaGetAxio returns, asking for it anew on each call
 * and answering -1 or KIV_ERR_INST_NOT_INITIALIZED when there is none.
 */
#include "zux_shell.h"

#include "axio.h"

int zux_shell::zuxaGetEngineInstance() {
    const axio* bridge = zuxaGetAxio();
    return bridge ? bridge->getInstanceIndex() : -1;
}

KivResultCode zux_shell::zuxaAddRenderHook(zuxRenderHook hook, void* context) {
    axio* bridge = zuxaGetAxio();
    return bridge ? bridge->addRenderHook(hook, context) : KIV_ERR_INST_NOT_INITIALIZED;
}

KivResultCode zux_shell::zuxaRemoveRenderHook(zuxRenderHook hook, void* context) {
    axio* bridge = zuxaGetAxio();
    return bridge ? bridge->removeRenderHook(hook, context) : KIV_ERR_INST_NOT_INITIALIZED;
}
