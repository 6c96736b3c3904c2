import { beforeEach } from 'vitest';

// The reporter shows only a journey's last attempt: one that passed on its
// retry would hide why the first failed, which is what tells a flake's cause.
beforeEach(({ task, onTestFailed }) => {
  onTestFailed(() => {
    const attempt = (task.result?.retryCount ?? 0) + 1;
    for (const error of task.result?.errors ?? []) {
      console.error(`"${task.name}", attempt ${attempt}, failed: ${error.stack ?? error.message}`);
    }
  });
});
