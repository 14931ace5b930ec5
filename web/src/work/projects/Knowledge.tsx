// A project's knowledge pages, and starting one.
import { useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { knowledgeClient, openKnowledge, useKnowledgeOverview } from "../../knowledge";
import { Button, TextInput, useToast } from "../../ui";
import { useProjectView } from "./context";
import { Section } from "./Section";

export function KnowledgeSection() {
  const { project, overview } = useProjectView();
  const { api } = useWorkspace();
  const toast = useToast();
  const knowledge = useKnowledgeOverview();
  const [title, setTitle] = useState("");
  const [busy, setBusy] = useState(false);
  const pages = knowledge.overview?.pages.filter((p) => p.projectId === project.id) ?? [];

  const create = async () => {
    const trimmed = title.trim();
    if (!trimmed || busy) return;
    setBusy(true);
    try {
      const { page } = await knowledgeClient(api).create({
        title: trimmed,
        body: "",
        tags: [],
        projectId: project.id,
        editPolicy: "members",
      });
      setTitle("");
      void knowledge.refresh();
      openKnowledge({ pageId: page.id });
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Section
      title="Knowledge"
      count={pages.length}
      hint={
        overview
          ? "Only members read these pages, and agents working for them."
          : "Only this project's members read these pages, and agents working in its rooms for them."
      }
    >
      {overview && knowledge.overview && pages.length === 0 && (
        <p className="pm-project__muted">No pages yet.</p>
      )}
      <ul className="pm-project__rows">
        {pages.map((p) => (
          <li key={p.id} className="pm-project__row">
            <button
              type="button"
              className="pm-project__row-main pm-project__link"
              onClick={() => openKnowledge({ pageId: p.id })}
            >
              {p.title}
            </button>
          </li>
        ))}
      </ul>
      <form
        className="pm-project__add"
        onSubmit={(e) => {
          e.preventDefault();
          void create();
        }}
      >
        <TextInput
          aria-label="New page title"
          placeholder="New page title"
          maxLength={overview ? 200 : undefined}
          value={title}
          onChange={(e) => setTitle(e.target.value)}
        />
        <Button size="sm" type="submit" disabled={!title.trim() || busy}>
          New page
        </Button>
      </form>
    </Section>
  );
}
