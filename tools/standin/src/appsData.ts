import { HttpError, type Router } from "./http.ts";
import type { AppRec, AppsStandin, Env, RecordRec } from "./apps.ts";
import type { MemberRec } from "./state.ts";

export function addRecords(
  _x: AppsStandin,
  _app: AppRec,
  _env: Env,
  _entity: string,
  _list: Record<string, unknown>[],
  _by: MemberRec,
): RecordRec[] {
  throw new HttpError(501, "Not yet.");
}

export function appsDataApi(_x: AppsStandin, below: Router): Router {
  return below;
}
