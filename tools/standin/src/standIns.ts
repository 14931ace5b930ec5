// Filled in by this module's routes; mounted in server.ts.
import type { Controls } from "./control.ts";
import { Layered, type Router } from "./http.ts";
import type { Realtime } from "./realtime.ts";

export function standInsApi(_controls: Controls, _realtime: Realtime, below: Router): Router {
  return new Layered(below);
}

export function standInsControl(_controls: Controls, below: Router): Router {
  return new Layered(below);
}
