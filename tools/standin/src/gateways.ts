// Computers: gateways with one-time tokens and the commands that use them, and control hooks
// that bring a gateway online as a real one would once it connects.
import { Layered, type Router } from "./http.ts";
import type { Controls } from "./control.ts";
import type { Realtime } from "./realtime.ts";

export function gatewayApi(_controls: Controls, _realtime: Realtime, below: Router): Router {
  return new Layered(below);
}

export function gatewayControl(_controls: Controls, _realtime: Realtime, below: Router): Router {
  return new Layered(below);
}
