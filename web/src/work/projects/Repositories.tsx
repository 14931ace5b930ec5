// A project's repositories: where they live, whether the GitHub App reaches them, adding them.
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { openLink } from "../../desktop";
import { useGithubClient } from "../../integrations/github/client";
import { Badge, Button, SearchSelect, TextInput } from "../../ui";
import { useProjectView } from "./context";
import { RepositorySetup } from "./github";
import { repositoryOptions, repositoryReach } from "./logic";
import { Section } from "./Section";
import type { ProjectRepository } from "./types";
import { isolated } from "../../lib/bidi";

const NOT_SEEN = "The workspace's GitHub App can't see this repository.";

function AddressForm() {
  const { project, run } = useProjectView();
  const { api } = useWorkspace();
  const [url, setUrl] = useState("");
  const [branch, setBranch] = useState("");
  return (
    <form
      className="pm-project__add"
      onSubmit={(e) => {
        e.preventDefault();
        if (!url.trim()) return;
        void run(() =>
          api.addRepository(project.id, {
            url: url.trim(),
            defaultBranch: branch.trim() || "main",
          }),
        ).then((ok) => {
          if (!ok) return;
          setUrl("");
          setBranch("");
        });
      }}
    >
      <TextInput
        aria-label="Repository address"
        placeholder="https://github.com/owner/name"
        value={url}
        onChange={(e) => setUrl(e.target.value)}
      />
      <TextInput
        aria-label="Default branch"
        placeholder="main"
        value={branch}
        onChange={(e) => setBranch(e.target.value)}
      />
      <Button size="sm" type="submit" disabled={!url.trim()}>
        Add
      </Button>
    </form>
  );
}

/** The Overview's badge: what the app's list says, a button to the set-up where it's allowed. */
function ReachBadge({
  repository,
  onSetup,
}: {
  repository: ProjectRepository;
  onSetup?: () => void;
}) {
  const { app } = useProjectView();
  const reach = repositoryReach(repository, app.record);
  const installed = repository.github?.installationId != null;
  let badge: { text: string; tone: "ok" | "warning" | "neutral"; title?: string } | null = null;
  if (reach === "reached") badge = { text: "GitHub App", tone: "ok" };
  else if (reach === "not-reached")
    badge = {
      text: installed ? "No longer reachable" : "Not reached",
      tone: "warning",
      title: NOT_SEEN,
    };
  else if (onSetup) badge = { text: "Connect GitHub", tone: "neutral" };
  if (!badge) return null;
  if (!onSetup)
    return (
      <span title={badge.title}>
        <Badge tone={badge.tone}>{badge.text}</Badge>
      </span>
    );
  return (
    <button
      type="button"
      className="pm-project__badge-button"
      title={badge.title}
      onClick={onSetup}
    >
      <Badge tone={badge.tone}>{badge.text}</Badge>
    </button>
  );
}

export function RepositoriesSection() {
  const { project, run, maintainer, overview, has, app } = useProjectView();
  const { api } = useWorkspace();
  const github = useGithubClient();
  const [open, setOpen] = useState<string | null>(null);
  const [pasting, setPasting] = useState(false);
  const canSetUp = (r: ProjectRepository) => maintainer && has("github") && r.provider === "github";
  const toggle = (id: string) => setOpen((now) => (now === id ? null : id));

  const record = overview && maintainer && has("github-repositories") ? app.record : null;
  const options = record
    ? repositoryOptions(
        record.repositories,
        project.repositories.map((r) => r.remoteKey),
        project.id,
      )
    : [];
  const pick = (value: string) => {
    const chosen = record?.repositories.find((r) => `${r.installationId}:${r.fullName}` === value);
    if (!chosen) return;
    void run(
      () =>
        github.pickRepository(project.id, {
          installationId: chosen.installationId,
          fullName: chosen.fullName,
        }),
      isolated`${chosen.fullName} is in ${project.name}.`,
    ).then((ok) => ok && void app.reload());
  };

  return (
    <Section
      title="Repositories"
      count={project.repositories.length}
      hint={
        overview
          ? "With GitHub connected, issues labelled agent become tasks, and a task's draft pull request shows on the task."
          : undefined
      }
    >
      {project.repositories.length === 0 && !overview && (
        <p className="pm-project__muted">None yet.</p>
      )}
      <ul className="pm-project__rows">
        {project.repositories.map((r) => (
          <li key={r.id} className="pm-project__repo">
            <div className="pm-project__row">
              <button
                type="button"
                className="pm-project__row-main pm-project__link"
                onClick={() => openLink(r.remoteUrl)}
              >
                {r.remoteKey}
              </button>
              <span className="pm-project__muted">{r.defaultBranch}</span>
              {overview ? (
                <ReachBadge repository={r} onSetup={canSetUp(r) ? () => toggle(r.id) : undefined} />
              ) : (
                <>
                  {r.github?.installationId != null && <Badge tone="ok">GitHub App</Badge>}
                  {canSetUp(r) && (
                    <Button size="sm" variant="ghost" onClick={() => toggle(r.id)}>
                      {open === r.id ? "Close" : "GitHub App"}
                    </Button>
                  )}
                </>
              )}
              {maintainer && (
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() => void run(() => api.removeRepository(project.id, r.id))}
                >
                  Remove repository
                </Button>
              )}
            </div>
            {open === r.id && canSetUp(r) && <RepositorySetup repository={r} />}
          </li>
        ))}
      </ul>
      {maintainer &&
        (record ? (
          <>
            {record.repositories.length === 0 ? (
              <p className="pm-project__muted">
                The GitHub App doesn't reach any repository yet: add some to it on GitHub, or paste
                an address.
              </p>
            ) : (
              <SearchSelect
                aria-label="Add a repository"
                placeholder="Search repositories"
                emptyLabel="Add a repository"
                options={options}
                value=""
                onChange={(e) => e.target.value && pick(e.target.value)}
              />
            )}
            <p className="pm-project__hint">
              Not in the list?{" "}
              <Button variant="link" size="sm" onClick={() => setPasting(true)}>
                Paste an address
              </Button>
              . A repository the app can't see won't link its branches until it's added to the app.
            </p>
            {pasting && <AddressForm />}
          </>
        ) : (
          <AddressForm />
        ))}
    </Section>
  );
}
