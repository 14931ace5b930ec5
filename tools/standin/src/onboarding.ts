// Onboarding: invites, agents made from templates with their pictures, and an agent that
// answers its first mention.
import { Layered, type Router } from "./http.ts";
import type { Controls } from "./control.ts";
import type { Realtime } from "./realtime.ts";

export function onboardingApi(_controls: Controls, _realtime: Realtime, below: Router): Router {
  return new Layered(below);
}

export function onboardingControl(
  _controls: Controls,
  _realtime: Realtime,
  below: Router,
): Router {
  return new Layered(below);
}
