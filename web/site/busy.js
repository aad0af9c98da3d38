// Work the reader started that takes a while (opening a scenario, making a
// GIF, loading a picture) shows over the foot of the water (the element's
// "overlay" slot): what it is, how far it has come, and a button that stops
// it. One such piece of work runs at a time: while it does, the buttons
// that would start another are disabled. It can also ask a question before
// it goes on, in the same place.

/// The busy panel `panel` of `app` ({pond, table}); `starters()` are the buttons
/// that start such work, disabled while one runs.
export function createBusy(app, panel, starters) {
  const {texts} = app.table;
  const label = document.createElement('span');
  const bar = document.createElement('progress');
  const question = document.createElement('p');
  const yes = document.createElement('button');
  const stop = document.createElement('button');
  question.id = 'busy-question';
  yes.type = 'button';
  yes.id = 'busy-yes';
  yes.className = 'primary';
  yes.textContent = texts.playAnywayLabel;
  stop.type = 'button';
  stop.id = 'busy-cancel';
  stop.textContent = texts.cancelLabel;
  panel.append(label, bar, question, yes, stop);
  stop.addEventListener('click', () => {
    const {cancel, answer} = current ?? {};
    answer?.(false);
    cancel?.();
  });
  yes.addEventListener('click', () => current?.answer?.(true));

  // The work shown: {cancel, answer} while there is one.
  let current = null;

  function showIdle(idle) {
    panel.hidden = idle;
    app.pond.toggleAttribute('aria-busy', !idle);
    for (const button of starters()) button.disabled = !idle;
  }

  /// Begins showing work called `text`; `cancel()` stops it (and is asked
  /// to once). Returns null while other work is shown, else the work's
  /// {progress(done, total), ask(text), end()}.
  function begin(text, cancel) {
    if (current) return null;
    const work = {cancel, answer: null};
    current = work;
    label.textContent = text;
    bar.removeAttribute('value');
    bar.hidden = false;
    question.hidden = true;
    yes.hidden = true;
    showIdle(false);
    return {
      /// How far it is: `done` of `total`, or not known while total < 0.
      progress(done, total) {
        if (current !== work) return;
        if (total > 0) {
          bar.max = total;
          bar.value = Math.min(done, total);
        } else {
          bar.removeAttribute('value');
        }
      },
      /// Shows `text` with "Trotzdem öffnen" and "Abbrechen"; resolves to
      /// whether the reader wants it to go on.
      ask(text) {
        return new Promise((resolve) => {
          if (current !== work) {
            resolve(false);
            return;
          }
          question.textContent = text;
          question.hidden = false;
          yes.hidden = false;
          bar.hidden = true;
          yes.focus();
          work.answer = (wanted) => {
            work.answer = null;
            question.hidden = true;
            yes.hidden = true;
            bar.hidden = false;
            resolve(wanted);
          };
        });
      },
      end() {
        if (current !== work) return;
        current = null;
        showIdle(true);
      },
    };
  }

  return {
    begin,
    /// Whether work is shown.
    get busy() {
      return current !== null;
    },
  };
}
