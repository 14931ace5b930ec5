// A person's bio in the reader: who they are, what they look after and work towards, then the
// bio page's open proposals and facts. Editing opens the bio editor in place.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { relativeTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Avatar, Button, personAvatar } from "../../ui";
import type { Bio, PageSummary } from "../client";
import { knownPages, pageResolver } from "../links";
import { PageBody, pageHtml } from "../page/PageBody";
import { useKnowledgeLoad } from "../page/useKnowledgeLoad";
import { useKnowledgeSlots, type BioViewProps } from "../slots";
import { useKnowledgeOverview } from "../store";
import { BioEditor } from "./BioEditor";
import { BIO_SECTIONS, LEFT, bioAction, emptyBioText, isEmptyBio } from "./bioView";
import "./bios.css";

export function BioView({ memberId, onHistory, onOpenPage, onOpenSlug, onNewPage }: BioViewProps) {
  const ws = useWorkspace();
  const slots = useKnowledgeSlots();
  const knowledge = useKnowledgeOverview();
  const { loaded, reload } = useKnowledgeLoad(
    async (client) => {
      const bio = await client.bio(memberId);
      // Without its page the bio still shows; only its facts and proposals are missing.
      const answer = bio.page ? await client.page(bio.page.id).catch(() => null) : null;
      return { bio, answer };
    },
    memberId,
    // Until the first save makes the page, any change may be it.
    { watched: (shown) => shown?.bio.page?.id ?? null },
  );
  // The bio as it was when editing began: its version is the one the save is based on.
  const [editing, setEditing] = useState<Bio | null>(null);
  const refreshOverview = knowledge.refresh;

  const answer = loaded.state === "ready" ? loaded.value.answer : null;
  const resolve = useMemo(
    () => pageResolver(knownPages<PageSummary>(knowledge.overview, answer?.page)),
    [knowledge.overview, answer],
  );

  const member = ws.member(memberId);
  if (!member || member.removedAt) return <p className="pm-kb-reader__note">{LEFT}</p>;
  if (loaded.state === "loading") {
    return <p className="pm-kb-muted pm-kb-reader__note">Loading…</p>;
  }
  if (loaded.state === "failed") {
    return <p className="pm-kb-reader__note">{errorText(loaded.error)}</p>;
  }

  const { bio } = loaded.value;
  const name = member.displayName;
  const mine = memberId === ws.me?.id;
  const action = bioAction(bio, mine);
  const history = bio.page && {
    id: bio.page.id,
    version: bio.page.version,
    title: answer?.page.title ?? name,
    canEdit: answer?.page.canEdit ?? bio.canEdit,
  };
  const links = { openPage: onOpenSlug, newPage: onNewPage, canEdit: bio.canEdit };

  return (
    <article className="pm-kb-page" aria-label={name}>
      <header className="pm-kb-page__head">
        <div className="kb-bio__who">
          <Avatar {...personAvatar(member, name)} size={52} />
          <div className="pm-kb-page__titles">
            <h2 className="pm-kb-page__title">{name}</h2>
            <p className="pm-kb-muted">
              {member.handle && `@${member.handle}`}
              {member.title && ` \u00b7 ${member.title}`}
              {bio.page && ` \u00b7 Updated ${relativeTime(bio.page.updatedAt)}`}
            </p>
          </div>
        </div>
        {!editing && (
          <div className="pm-kb-page__actions">
            {action && (
              <Button size="sm" icon="pencil" onClick={() => setEditing(bio)}>
                {action}
              </Button>
            )}
            {history && (
              <Button
                size="sm"
                variant="secondary"
                icon="history"
                onClick={() => onHistory(history)}
              >
                History
              </Button>
            )}
          </div>
        )}
      </header>
      {editing ? (
        <BioEditor
          memberId={memberId}
          bio={editing}
          onSaved={() => {
            setEditing(null);
            reload();
            void refreshOverview();
          }}
          onCancel={() => setEditing(null)}
        />
      ) : isEmptyBio(bio) ? (
        <p className="pm-kb-muted">{emptyBioText(mine, name)}</p>
      ) : (
        BIO_SECTIONS.filter((s) => bio[s.key].trim()).map((s) => (
          <section key={s.key} className="kb-bio__section" aria-label={s.label}>
            <h3 className="pm-kb-heading">{s.label}</h3>
            <PageBody html={pageHtml(bio[s.key], resolve)} actions={links} />
          </section>
        ))
      )}
      {answer && slots.ProposalList && answer.proposals.length > 0 && (
        <slots.ProposalList proposals={answer.proposals} onApproved={onOpenPage} />
      )}
      {answer && slots.PageFacts && <slots.PageFacts answer={answer} reload={reload} />}
    </article>
  );
}
