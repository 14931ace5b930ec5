// When a new version may be published, and what the Publish part says about it.
import type { SectionMark } from "../settings/sections";
import type { CopiedFrom } from "../admin/types";
import type { Evaluation, VersionsAnswer } from "../clients/configs";

/** "Update" when the copied configuration has a newer version, else "v{n}" of its own. */
export function versionsMark(
  configVersion: number | null,
  copiedFrom: CopiedFrom | null,
): SectionMark | null {
  const { version, latestVersion } = copiedFrom ?? {};
  if (typeof version === "number" && typeof latestVersion === "number" && latestVersion > version) {
    return { text: "Update", tone: "warn" };
  }
  return configVersion ? { text: `v${configVersion}` } : null;
}

/** The line above the summary: what changed since the latest version. */
export function changedLine(answer: VersionsAnswer | null): string {
  if (!answer) return "Loading…";
  const latest = answer.versions[0];
  if (!latest) return "Nothing is published yet.";
  return answer.unpublished.length
    ? `Changed since version ${latest.version}: ${answer.unpublished.join(", ")}.`
    : `Nothing changed since version ${latest.version}.`;
}

export interface PublishInput {
  /** Null while loading. */
  versions: VersionsAnswer | null;
  /** Null until the evaluation has loaded, or without one. */
  evaluation: Evaluation | null;
  /** The viewer may act as its owner. */
  owner: boolean;
  summary: string;
  override: string;
}

export interface PublishState {
  /** The gate's reason, when it blocks. */
  blocked: string | null;
  /** The owner may publish past the gate with a reason. */
  offersOverride: boolean;
  label: string;
  enabled: boolean;
  body: { summary: string; override?: string };
}

const BLOCKED = "It needs a passing evaluation of its settings as they are.";

export function publishState(input: PublishInput): PublishState {
  const { versions, evaluation, owner } = input;
  const summary = input.summary.trim();
  const override = input.override.trim();
  const latest = versions?.versions[0];
  const blocked =
    evaluation?.gate && !evaluation.promotion.allowed
      ? evaluation.promotion.reason || BLOCKED
      : null;
  const changed = !!versions && (!latest || versions.unpublished.length > 0);
  const enabled = !!summary && changed && (!blocked || (owner && !!override));
  return {
    blocked,
    offersOverride: !!blocked && owner,
    label: blocked && owner ? "Publish anyway" : `Publish version ${(latest?.version ?? 0) + 1}`,
    enabled,
    body: blocked ? { summary, override } : { summary },
  };
}
