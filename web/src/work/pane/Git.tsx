// The task's Git side: its branches and pull requests, and a branch name to start one with.
import { openLink } from "../../desktop";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { Badge, Button, useCopyText, useToast, type BadgeProps } from "../../ui";
import type { TodoRecord } from "../todos/parts";
import { isPendingSuggestion as isPending } from "../todos/rules";
import { branchName } from "./planning";
import "./sections.css";

export interface GitLink {
  id: string;
  kind: "branch" | "pull_request";
  /** The branch name, or the pull request's number. */
  ref: string | number;
  title?: string | null;
  url?: string | null;
  state?: string | null;
  reviewState?: string | null;
  commits?: number | null;
}

type Tone = NonNullable<BadgeProps["tone"]>;

/** What a link's badge says and how it looks. */
export function gitBadge(link: GitLink): { text: string; tone: Tone } {
  if (link.kind === "branch") {
    if (link.state === "deleted") return { text: "Deleted", tone: "neutral" };
    const n = link.commits ?? 0;
    return { text: `${n} ${n === 1 ? "commit" : "commits"}`, tone: "neutral" };
  }
  if (link.state === "open" && link.reviewState)
    return link.reviewState === "approved"
      ? { text: "Approved", tone: "ok" }
      : { text: "Changes requested", tone: "warning" };
  switch (link.state) {
    case "draft":
      return { text: "Draft", tone: "neutral" };
    case "open":
      return { text: "Ready for review", tone: "info" };
    case "merged":
      return { text: "Merged", tone: "ok" };
    default:
      return { text: "Closed", tone: "neutral" };
  }
}

/** The first open branch's name, else the name it would suggest. */
export function branchToCopy(
  task: Pick<TodoRecord, "title">,
  ref: string,
  links: readonly GitLink[],
) {
  const open = links.find((l) => l.kind === "branch" && l.state !== "deleted");
  return open ? String(open.ref) : branchName(ref, task.title);
}

export interface GitSectionProps {
  task: TodoRecord;
  links: readonly GitLink[];
}

export function GitSection({ task, links }: GitSectionProps) {
  const ws = useWorkspace();
  const copyText = useCopyText();
  const toast = useToast();
  const ref = typeof task.ref === "string" ? task.ref : "";
  if (!hasFeature(ws.state.workspace, "git-links") || !ref || isPending(task)) return null;

  const copy = async () => {
    const name = branchToCopy(task, ref, links);
    let ok: boolean;
    try {
      ok = await copyText(name);
    } catch {
      ok = false;
    }
    if (ok) toast(`Copied ${name}`, { tone: "ok" });
    else toast("It couldn't be copied here.", { tone: "danger" });
  };

  return (
    <section className="tp-git" aria-label="Git">
      <div className="tp-sec__head">
        <h3 className="tp-sec__title">Git</h3>
        <Button size="sm" variant="ghost" icon="copy" onClick={() => void copy()}>
          Copy branch name
        </Button>
      </div>
      {links.length === 0 ? (
        <p className="tp-muted">
          Name {ref} in a branch, a commit or a pull request, and it shows here.
        </p>
      ) : (
        <ul className="tp-git__list">
          {links.map((link) => {
            const badge = gitBadge(link);
            return (
              <li key={link.id} className="tp-git__row" data-kind={link.kind}>
                {link.kind === "pull_request" ? (
                  <button
                    type="button"
                    className="tp-link"
                    disabled={!link.url}
                    onClick={() => link.url && openLink(link.url)}
                  >
                    #{link.ref} {link.title ?? ""}
                  </button>
                ) : link.url ? (
                  <button
                    type="button"
                    className="tp-link tp-mono"
                    onClick={() => openLink(link.url!)}
                  >
                    {link.ref}
                  </button>
                ) : (
                  <span className="tp-mono">{link.ref}</span>
                )}
                <Badge tone={badge.tone}>{badge.text}</Badge>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
