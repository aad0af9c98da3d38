// The session across a reload: when the page is left (closed, reloaded, sent
// to the background) while its session holds work, it keeps the session as
// saving writes it, in the browser's storage for this site; at the next
// visit it offers it back over the water, and it opens only when the reader
// says so. Work is any line of the session but `step`: water merely running
// is none. Pictures of one's own are not kept: they open as the built-in
// background, as a link's do.

const storageKey = 'kieselteich-session';

function stored() {
  try {
    return localStorage.getItem(storageKey);
  } catch {
    return null; // storage this site may not use
  }
}

function forget() {
  try {
    localStorage.removeItem(storageKey);
  } catch {
    // nothing was kept
  }
}

/// Keeps the session of `app` ({pond, table, say}) for the next visit, and
/// offers the last visit's in `panel`; `openScenario(read, options)` opens
/// one as session.js does.
export function keepSessions(app, panel, {openScenario}) {
  const {pond, table} = app;
  const {texts} = table;
  // The lines a fresh session begins with: its settings.
  const fresh = pond.scenario;

  function holdsWork() {
    const lines = pond.scenario.startsWith(fresh) ? pond.scenario.slice(fresh.length) : pond.scenario;
    return lines.split('\n').some((line) => line !== '' && !/^step( \d+)?$/.test(line));
  }

  function keep() {
    if (!holdsWork()) return;
    try {
      localStorage.setItem(storageKey, pond.savedScenario());
    } catch (error) {
      console.warn(`The session is not kept for the next visit: ${error.message}`);
    }
  }
  window.addEventListener('pagehide', keep);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keep();
  });

  const kept = stored();
  if (kept === null) return;
  const question = document.createElement('p');
  question.textContent = texts.restoreQuestionText;
  const restore = document.createElement('button');
  restore.type = 'button';
  restore.id = 'restore-session';
  restore.className = 'primary';
  restore.textContent = texts.restoreLabel;
  const discard = document.createElement('button');
  discard.type = 'button';
  discard.id = 'discard-session';
  discard.textContent = texts.discardLabel;
  panel.append(question, restore, discard);
  panel.hidden = false;
  const close = () => {
    panel.hidden = true;
    panel.replaceChildren();
  };
  restore.addEventListener('click', async () => {
    close();
    const opened = await openScenario(async () => new TextEncoder().encode(kept),
      {withoutPictures: true, done: texts.restoredText});
    if (opened) forget();
  });
  discard.addEventListener('click', () => {
    close();
    forget();
  });
}
